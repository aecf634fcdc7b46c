/** The outcome of every check and write: a value, or an error record. */
export type Result<T, E> = Ok<T> | Err<E>;

export interface Ok<T> {
  readonly ok: true;
  readonly value: T;
}

export interface Err<E> {
  readonly ok: false;
  readonly error: E;
}

export function ok(): Ok<void>;
export function ok<T>(value: T): Ok<T>;
export function ok<T>(value?: T): Ok<T | undefined> {
  return { ok: true, value };
}

export const err = <E>(error: E): Err<E> => ({ ok: false, error });

/** The value, or an exception whose `cause` is the error record. */
export const getOrThrow = <T, E>(result: Result<T, E>): T => {
  if (result.ok) return result.value;
  throw new Error("getOrThrow", { cause: result.error });
};

export const getOrNull = <T, E>(result: Result<T, E>): T | null =>
  result.ok ? result.value : null;

/** Runs `operation`; an exception becomes a failed `Result` through `mapError`. */
export const tryCatch = <T, E>(
  operation: () => T,
  mapError: (thrown: unknown) => E,
): Result<T, E> => {
  try {
    return ok(operation());
  } catch (thrown) {
    return err(mapError(thrown));
  }
};
