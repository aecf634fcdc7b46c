/**
 * The worker's message pump. Messages that arrive before the database is open
 * wait; the first `init` opens it and every later one is ignored. Anything a
 * handler throws is posted as `onError`, so one failing message never stops
 * the ones behind it.
 *
 * A page marks the queries nobody is waiting for as background (the search
 * feed, pictures, sweeps). A handler runs to completion, so every message
 * waits while one runs; the pump then takes first the oldest message that is
 * not background, and only when none waits the oldest background query. A
 * cook's sheet, a screen's first rows or a search answer so waits for one
 * message at most, not for a queue of background work. Everything else keeps
 * its order: no message overtakes one that is not background, so a read still
 * sees every write the page sent before it, and writes keep their order.
 */
import { createTransferableError } from "../types/transferableError";
import type { DbWorkerInput, DbWorkerOutput } from "./workerMessages";

type InitMessage = Extract<DbWorkerInput, { type: "init" }>;

interface DbWorkerPumpOptions<Ready> {
  readonly post: (message: DbWorkerOutput) => void;
  /** Opens the database; null when it failed (and has reported why). */
  readonly init: (message: InitMessage) => Promise<Ready | null>;
  /** Handles one message; throws for a type it has no handler for. */
  readonly handle: (ready: Ready, message: DbWorkerInput) => void;
  /**
   * Runs `run` in a later task, after the messages that arrived meanwhile
   * were given to the pump; by default through a message channel, which,
   * unlike a chain of timers, is never held back.
   */
  readonly schedule?: (run: () => void) => void;
}

type QueryMessage = Extract<DbWorkerInput, { type: "query" }>;

const isBackground = (message: DbWorkerInput): message is QueryMessage =>
  typeof message === "object" && message !== null && message.type === "query" && message.background === true;

const laterTask = (): ((run: () => void) => void) => {
  const channel = new MessageChannel();
  const runs: Array<() => void> = [];
  channel.port1.onmessage = () => runs.shift()?.();
  return (run) => {
    runs.push(run);
    channel.port2.postMessage(null);
  };
};

export const createDbWorkerPump = <Ready>({ post, init, handle, schedule }: DbWorkerPumpOptions<Ready>) => {
  let ready: Ready | null = null;
  let initReceived = false;
  let failed = false;
  let waiting: DbWorkerInput[] = [];
  let scheduled = false;
  let later = schedule;

  const guarded = (run: () => void, message?: DbWorkerInput) => {
    try {
      run();
    } catch (thrown) {
      const error = createTransferableError(thrown);
      // A background message is never answered otherwise: its page is told which failed.
      post(
        message && isBackground(message)
          ? { type: "onError", error, failedBackground: { tabId: message.tabId, queries: message.queries } }
          : { type: "onError", error },
      );
    }
  };

  const next = (): DbWorkerInput | undefined => {
    const first = waiting.findIndex((message) => !isBackground(message));
    return waiting.splice(first === -1 ? 0 : first, 1)[0];
  };

  const handleNext = () => {
    scheduled = false;
    const current = ready;
    const message = current === null ? undefined : next();
    if (message === undefined) return;
    guarded(() => handle(current!, message), message);
    drainLater();
  };

  function drainLater() {
    if (scheduled || ready === null || waiting.length === 0) return;
    scheduled = true;
    (later ??= laterTask())(handleNext);
  }

  const start = async (message: InitMessage) => {
    let result: Ready | null = null;
    try {
      result = await init(message);
    } catch (thrown) {
      post({ type: "onError", error: createTransferableError(thrown) });
    }
    // A failed start is final: what waits is never answered.
    if (result === null) {
      failed = true;
      waiting = [];
      return;
    }
    ready = result;
    drainLater();
  };

  return (data: unknown): void => {
    const message = data as DbWorkerInput;
    if (typeof message === "object" && message !== null && message.type === "init") {
      if (initReceived) return;
      initReceived = true;
      void start(message);
      return;
    }
    if (failed) return;
    waiting.push(message);
    drainLater();
  };
};
