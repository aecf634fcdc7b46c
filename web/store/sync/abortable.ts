import { err, ok, type Result } from "../types/result";

export interface AbortError {
  readonly type: "AbortError";
  readonly reason: unknown;
}

export const abortError = (reason: unknown): AbortError => ({ type: "AbortError", reason });

export const isAbortError = (error: unknown): error is AbortError =>
  typeof error === "object" && error !== null && (error as { type?: unknown }).type === "AbortError";

/**
 * Lets an operation that takes an optional signal be cancelled from outside:
 * an aborted signal ends it at once with an AbortError, whether or not the
 * operation itself notices.
 */
export const abortable =
  <T, E>(operation: (signal?: AbortSignal) => Promise<Result<T, E>>) =>
  (signal?: AbortSignal): Promise<Result<T, E | AbortError>> => {
    if (!signal) return operation();
    if (signal.aborted) return Promise.resolve(err(abortError(signal.reason)));
    return new Promise((resolve) => {
      const onAbort = () => resolve(err(abortError(signal.reason)));
      signal.addEventListener("abort", onAbort, { once: true });
      operation(signal).then(
        (result) => {
          signal.removeEventListener("abort", onAbort);
          resolve(result);
        },
        (thrown: unknown) => {
          signal.removeEventListener("abort", onAbort);
          resolve(Promise.reject(thrown));
        },
      );
    });
  };

/**
 * Waits `millis`, or less when the signal aborts first. The timer is cleared
 * on abort so a cancelled wait leaves nothing behind.
 */
export const wait = (millis: number, signal?: AbortSignal): Promise<Result<void, AbortError>> =>
  new Promise((resolve) => {
    if (signal?.aborted) {
      resolve(err(abortError(signal.reason)));
      return;
    }
    const onAbort = () => {
      clearTimeout(timer);
      resolve(err(abortError(signal?.reason)));
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", onAbort);
      resolve(ok());
    }, millis);
    signal?.addEventListener("abort", onAbort, { once: true });
  });
