/**
 * The worker's time and timers, which a test build's harness can move on: a
 * timer whose time the clock passes fires then, so waits of minutes (the
 * relay's two minutes to confirm) are tested in seconds. Only builds made
 * for tests use it (see Db.worker.ts).
 */
import type { SyncTimers } from "../sync/relayWatch";
import type { WorkerTime } from "./dbWorkerTypes";

export interface MovableClock {
  readonly time: WorkerTime;
  readonly timers: SyncTimers;
  /** Moves the clock `millis` on and runs every timer now due. */
  readonly moveOn: (millis: number) => void;
}

export const createMovableClock = (system: { readonly now: () => number }, systemTimers: SyncTimers): MovableClock => {
  let moved = 0;
  let lastId = 0;
  const pending = new Map<number, { readonly due: number; readonly callback: () => void; readonly handle: unknown }>();
  const now = () => system.now() + moved;
  const clearTimeout = (id: unknown) => {
    const timer = pending.get(id as number);
    if (!timer) return;
    pending.delete(id as number);
    systemTimers.clearTimeout(timer.handle);
  };
  return {
    time: { now, nowIso: () => new Date(now()).toISOString() },
    timers: {
      setTimeout: (callback, millis) => {
        const id = ++lastId;
        const handle = systemTimers.setTimeout(() => {
          pending.delete(id);
          callback();
        }, millis);
        pending.set(id, { due: now() + millis, callback, handle });
        return id;
      },
      clearTimeout,
    },
    moveOn: (millis) => {
      moved += millis;
      const at = now();
      for (const [id, timer] of [...pending].sort(([, a], [, b]) => a.due - b.due)) {
        // An earlier timer's callback may have cleared this one.
        if (timer.due > at || !pending.has(id)) continue;
        clearTimeout(id);
        timer.callback();
      }
    },
  };
};
