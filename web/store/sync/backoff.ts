import { err, type Result } from "../types/result";
import { isAbortError, wait, type AbortError } from "./abortable";
import { durationToMillis, type Duration } from "./duration";

export interface RetryError<E> {
  readonly type: "RetryError";
  readonly cause: E;
  readonly attempts: number;
}

interface BackoffOptions {
  readonly initialDelay?: Duration;
  readonly maxDelay?: Duration;
  readonly factor?: number;
  /** 0.5 spreads every delay over 0.5 to 1.5 times its capped value. */
  readonly jitter?: number;
}

interface RetryOptions extends BackoffOptions {
  readonly retries: number;
  readonly signal?: AbortSignal;
  /** Uniform numbers in [0, 1). */
  readonly random: () => number;
}

/** The wait after the given number of failed attempts (1 for the first). */
export const backoffDelay = (
  attempts: number,
  random: number,
  { initialDelay = "1s", maxDelay = "30s", factor = 2, jitter = 0.5 }: BackoffOptions = {},
): number => {
  const capped = Math.min(
    durationToMillis(initialDelay) * factor ** (attempts - 1),
    durationToMillis(maxDelay),
  );
  return Math.floor(capped * (1 - jitter + 2 * jitter * random));
};

/**
 * Runs `attempt` until it succeeds, waiting longer after every failure. An
 * AbortError, from the attempt or from the signal during a wait, ends the loop
 * at once.
 */
export const retryWithBackoff = async <T, E>(
  attempt: (signal?: AbortSignal) => Promise<Result<T, E | AbortError>>,
  options: RetryOptions,
): Promise<Result<T, RetryError<E> | AbortError>> => {
  let attempts = 0;
  for (;;) {
    const result = await attempt(options.signal);
    if (result.ok) return result;
    const error = result.error;
    if (isAbortError(error)) return err(error);
    attempts++;
    if (attempts > options.retries) {
      return err({ type: "RetryError", cause: error as E, attempts });
    }
    const waited = await wait(backoffDelay(attempts, options.random(), options), options.signal);
    if (!waited.ok) return waited;
  }
};
