import type { DarvoInstance } from "../store";

type ErrorSource = Pick<DarvoInstance, "subscribeError" | "getError">;

/** Every new store error as one console error line; none is shown to the user. */
export const logStoreErrors = (
  db: ErrorSource,
  log: (...values: unknown[]) => void = (...values) => console.error(...values),
): (() => void) => db.subscribeError(() => log("[darvo] sync error:", db.getError()));
