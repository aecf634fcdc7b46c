/**
 * The write batches this page sent that the worker has not stored yet.
 *
 * Each sending of a batch is one attempt, named by a callback id the worker
 * echoes when it stored it or names when it failed. A failed batch is sent
 * again, and with it every batch sent after it: the worker applies batches in
 * the order it gets them and a later write of a cell wins, so a failed batch
 * sent again alone would undo what the batches after it wrote. Until then,
 * new batches wait behind it. The first new attempt goes at once (the failure
 * may have passed), later ones wait longer each time; a batch that failed
 * three times in a row is reported as failing until it is stored.
 */
import type { Id } from "../types/Id";
import type { DbWorkerError, DbWorkerInput } from "../worker/WorkerMessages";

export type MutateMessage = Extract<DbWorkerInput, { type: "mutate" }>;

interface Batch {
  /** As last sent, or as it will be sent: its first callback id names the attempt. */
  message: MutateMessage;
  sent: boolean;
  failures: number;
}

interface WriteBatchesDeps {
  readonly post: (message: MutateMessage) => void;
  /** Registers a callback the worker's answer runs, and gives its id. */
  readonly register: (callback: () => void) => Id;
  /** A batch is stored. */
  readonly onStored: (batch: Id) => void;
  /** The failure of writes that keep failing changed (null: every one is stored now). */
  readonly onFailingChange: () => void;
}

/** Failures of one batch in a row before it counts as failing rather than as a passing hitch. */
const failingAfter = 3;
const maxRetryDelayMs = 30_000;

/** No wait after the first failure, then 1 s, doubling up to 30 s. */
export const retryDelayMs = (failures: number): number =>
  failures <= 1 ? 0 : Math.min(maxRetryDelayMs, 1000 * 2 ** (failures - 2));

export const createWriteBatches = (deps: WriteBatchesDeps) => {
  /** In the order they were first sent, keyed by the batch's first attempt. */
  const batches = new Map<Id, Batch>();
  /** Each attempt's batch; a batch's current attempt is its message's first callback id. */
  const attempts = new Map<Id, Id>();
  let holding = false;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let failing: DbWorkerError | null = null;

  const withNewAttempt = (key: Id, message: Omit<MutateMessage, "onCompleteIds">, userIds: ReadonlyArray<Id>) => {
    const attempt: Id = deps.register(() => answered(attempt));
    attempts.set(attempt, key);
    return { ...message, onCompleteIds: [attempt, ...userIds] } satisfies MutateMessage;
  };

  const answered = (attempt: Id) => {
    const key = attempts.get(attempt);
    attempts.delete(attempt);
    const batch = key === undefined ? undefined : batches.get(key);
    // An answer to an attempt made before a failure it must follow: it is sent again.
    if (!batch || batch.message.onCompleteIds[0] !== attempt) return;
    batches.delete(key!);
    deps.onStored(key!);
    if (failing && ![...batches.values()].some((b) => b.failures > 0)) {
      failing = null;
      deps.onFailingChange();
    }
  };

  const sendWaiting = () => {
    clearTimeout(retryTimer);
    retryTimer = undefined;
    holding = false;
    for (const batch of batches.values()) {
      if (batch.sent) continue;
      batch.sent = true;
      deps.post(batch.message);
    }
  };

  return {
    /** Sends a new batch, or keeps it behind one that failed; gives the batch's key. */
    add: (message: Omit<MutateMessage, "onCompleteIds">, userIds: ReadonlyArray<Id>): Id => {
      const attempt: Id = deps.register(() => answered(attempt));
      attempts.set(attempt, attempt);
      const batch: Batch = { message: { ...message, onCompleteIds: [attempt, ...userIds] }, sent: !holding, failures: 0 };
      batches.set(attempt, batch);
      if (batch.sent) deps.post(batch.message);
      return attempt;
    },

    /** The worker could not store the attempt named `attempt`. */
    failed: (attempt: Id, error: DbWorkerError) => {
      const key = attempts.get(attempt);
      attempts.delete(attempt);
      const failedBatch = key === undefined ? undefined : batches.get(key);
      if (!failedBatch || failedBatch.message.onCompleteIds[0] !== attempt) return;
      failedBatch.failures += 1;
      let after = false;
      for (const [batchKey, batch] of batches) {
        after ||= batchKey === key;
        if (!after || !batch.sent) continue;
        const [, ...userIds] = batch.message.onCompleteIds;
        batch.message = withNewAttempt(batchKey, batch.message, userIds);
        batch.sent = false;
      }
      holding = true;
      if (failedBatch.failures >= failingAfter && failing !== error) {
        failing = error;
        deps.onFailingChange();
      }
      clearTimeout(retryTimer);
      const delay = retryDelayMs(failedBatch.failures);
      if (delay === 0) sendWaiting();
      else retryTimer = setTimeout(sendWaiting, delay);
    },

    /** A new worker knows none of them: all go to it again, in order, at once. */
    sendAllAgain: () => {
      for (const batch of batches.values()) batch.sent = false;
      sendWaiting();
    },

    /** Whether batches are sent and not waiting to be sent again after a failure. */
    onTheirWay: () => batches.size > 0 && !holding,
    keys: () => [...batches.keys()],
    size: () => batches.size,
    /** What writes that keep failing failed with, or null. */
    failing: () => failing,
  };
};
