import { err, type Result } from "../types/result";
import { abortError, type AbortError } from "./abortable";

/** A lock for asynchronous tasks on one thread, served first come, first served. */
export interface Mutex {
  readonly withLock: <T, E>(
    task: () => Promise<Result<T, E>>,
    signal?: AbortSignal,
  ) => Promise<Result<T, E | AbortError>>;
}

export const createMutex = (): Mutex => {
  let held = false;
  const waiting: Array<() => void> = [];

  const release = () => {
    const next = waiting.shift();
    if (next) next();
    else held = false;
  };

  // Resolves true once the lock is ours, false when the signal aborts first.
  const acquire = (signal?: AbortSignal): Promise<boolean> => {
    if (signal?.aborted) return Promise.resolve(false);
    if (!held) {
      held = true;
      return Promise.resolve(true);
    }
    return new Promise((resolve) => {
      const grant = () => {
        signal?.removeEventListener("abort", onAbort);
        resolve(true);
      };
      const onAbort = () => {
        const index = waiting.indexOf(grant);
        if (index >= 0) waiting.splice(index, 1);
        resolve(false);
      };
      waiting.push(grant);
      signal?.addEventListener("abort", onAbort, { once: true });
    });
  };

  return {
    withLock: async (task, signal) => {
      if (!(await acquire(signal))) return err(abortError(signal?.reason));
      try {
        return await task();
      } finally {
        release();
      }
    },
  };
};
