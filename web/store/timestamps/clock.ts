import { err, ok, type Result } from "../types/result";
import { timestampToBytes, maxCounter, Millis, type Counter, type Timestamp, type TimestampBytes } from "./timestamp";

export interface TimestampTimeOutOfRangeError {
  readonly type: "TimestampTimeOutOfRangeError";
}

export interface TimestampDriftError {
  readonly type: "TimestampDriftError";
  readonly now: number;
  readonly next: number;
}

export interface TimestampCounterOverflowError {
  readonly type: "TimestampCounterOverflowError";
}

export type TimestampError = TimestampTimeOutOfRangeError | TimestampDriftError | TimestampCounterOverflowError;

export interface ClockDeps {
  readonly time: { readonly now: () => number };
  /** How far, in ms, the clock may run ahead of the machine's time. */
  readonly maxDrift: number;
}

export const defaultMaxDrift = 300000;

const nextMillis = (
  deps: ClockDeps,
  ...candidates: ReadonlyArray<number>
): Result<Millis, TimestampTimeOutOfRangeError | TimestampDriftError> => {
  const now = deps.time.now();
  if (!Millis.is(now)) return err({ type: "TimestampTimeOutOfRangeError" });
  const next = Math.max(now, ...candidates);
  if (next - now > deps.maxDrift) return err({ type: "TimestampDriftError", now, next });
  return ok(next as Millis);
};

const incrementCounter = (counter: number): Result<Counter, TimestampCounterOverflowError> =>
  counter + 1 > maxCounter ? err({ type: "TimestampCounterOverflowError" }) : ok((counter + 1) as Counter);

/** The timestamp of the next local change. */
export const sendTimestamp =
  (deps: ClockDeps) =>
  (last: Timestamp): Result<Timestamp, TimestampError> => {
    const millis = nextMillis(deps, last.millis);
    if (!millis.ok) return millis;
    const counter = millis.value === last.millis ? incrementCounter(last.counter) : ok(0 as Counter);
    if (!counter.ok) return counter;
    return ok({ millis: millis.value, counter: counter.value, nodeId: last.nodeId });
  };

/** The clock after taking in a change stamped elsewhere. */
export const receiveTimestamp =
  (deps: ClockDeps) =>
  (local: Timestamp, remote: Timestamp): Result<Timestamp, TimestampError> => {
    const millis = nextMillis(deps, local.millis, remote.millis);
    if (!millis.ok) return millis;
    const m = millis.value;
    const counter =
      m === local.millis && m === remote.millis
        ? incrementCounter(Math.max(local.counter, remote.counter))
        : m === local.millis
          ? incrementCounter(local.counter)
          : m === remote.millis
            ? incrementCounter(remote.counter)
            : ok(0 as Counter);
    if (!counter.ok) return counter;
    return ok({ millis: m, counter: counter.value, nodeId: local.nodeId });
  };

/** The worker's current timestamp in memory, written through `persist` on `save`. */
export interface Clock<E> {
  readonly get: () => Timestamp;
  readonly save: (timestamp: Timestamp) => Result<void, E>;
}

export const createClock = <E>(
  initial: Timestamp,
  persist: (bytes: TimestampBytes) => Result<void, E>,
): Clock<E> => {
  let current = initial;
  return {
    get: () => current,
    save: (timestamp) => {
      // Memory moves first: a batch whose transaction then fails leaves the
      // clock ahead of the stored one, and the next batch stores it.
      current = timestamp;
      return persist(timestampToBytes(timestamp));
    },
  };
};
