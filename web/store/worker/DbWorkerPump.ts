/**
 * The worker's message pump. Messages that arrive before the database is open
 * wait in arrival order; the first `init` opens it and every later one is
 * ignored. Anything a handler throws is posted as `onError`, so one failing
 * message never stops the ones behind it.
 */
import { createTransferableError } from "../types/TransferableError";
import type { DbWorkerInput, DbWorkerOutput } from "./WorkerMessages";

type InitMessage = Extract<DbWorkerInput, { type: "init" }>;

interface DbWorkerPumpOptions<Ready> {
  readonly post: (message: DbWorkerOutput) => void;
  /** Opens the database; null when it failed (and has reported why). */
  readonly init: (message: InitMessage) => Promise<Ready | null>;
  /** Handles one message; throws for a type it has no handler for. */
  readonly handle: (ready: Ready, message: DbWorkerInput) => void;
}

export const createDbWorkerPump = <Ready>({ post, init, handle }: DbWorkerPumpOptions<Ready>) => {
  let ready: Ready | null = null;
  let initReceived = false;
  let failed = false;
  let waiting: DbWorkerInput[] = [];

  const guarded = (run: () => void) => {
    try {
      run();
    } catch (thrown) {
      post({ type: "onError", error: createTransferableError(thrown) });
    }
  };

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
    const pending = waiting;
    waiting = [];
    for (const queued of pending) guarded(() => handle(result, queued));
  };

  return (data: unknown): void => {
    const message = data as DbWorkerInput;
    if (typeof message === "object" && message !== null && message.type === "init") {
      if (initReceived) return;
      initReceived = true;
      void start(message);
      return;
    }
    if (ready !== null) {
      const current = ready;
      guarded(() => handle(current, message));
    } else if (!failed) {
      waiting.push(message);
    }
  };
};
