/**
 * The write batches this page sent that the worker has not stored yet.
 *
 * Each sending of a batch is one attempt, named by a callback id the worker
 * echoes when it stored it or names when it failed. A failed batch is sent
 * again, and with it every batch sent after it: the worker applies batches in
 * the order it gets them and a later write of a cell wins, so a failed batch
 * sent again alone would undo what the batches after it wrote.
 *
 * After a failure one attempt at a time goes to the worker: the failed batch
 * and everything behind it, folded into one batch. New batches wait until
 * that attempt is stored. Batches sent on behind a failing one would each
 * fail in turn, and the worker would work through all of them before it saw
 * the next attempt, which then came later the more the cook had typed.
 *
 * The first new attempt goes at once (the failure may have passed), later
 * ones wait longer each time, counted from when the failed attempt was sent,
 * never more than 30 s. A batch that failed three times in a row is reported
 * as failing until it is stored.
 */
import type { Id } from "../types/id";
import type { DbWorkerError, DbWorkerInput } from "../worker/workerMessages";
import { foldChanges } from "./foldChanges";

export type MutateMessage = Extract<DbWorkerInput, { type: "mutate" }>;
type Unnamed = Omit<MutateMessage, "onCompleteIds">;

/** A batch as the page knows it, from its first sending until it is stored. */
export type BatchKey = number;

interface Batch {
  /** The batches it holds, folded together after a failure; the first is its own. */
  readonly keys: ReadonlyArray<BatchKey>;
  readonly message: Unnamed;
  /** The callbacks of the writes it carries. */
  readonly userIds: ReadonlyArray<Id>;
  /** The attempt on its way, or null while it waits to be sent. */
  attempt: Id | null;
  sentAt: number;
  failures: number;
}

interface WriteBatchesDeps {
  readonly post: (message: MutateMessage) => void;
  /** Registers a callback the worker's answer runs, and gives its id. */
  readonly register: (callback: () => void) => Id;
  /** A batch is stored. */
  readonly onStored: (batch: BatchKey) => void;
  /** The failure of writes that keep failing changed (null: every one is stored now). */
  readonly onFailingChange: () => void;
}

/** Failures of one batch in a row before it counts as failing rather than as a passing hitch. */
const failingAfter = 3;
const maxRetryDelayMs = 30_000;

/** No wait after the first failure, then 1 s, doubling up to 30 s. */
export const retryDelayMs = (failures: number): number =>
  failures <= 1 ? 0 : Math.min(maxRetryDelayMs, 1000 * 2 ** Math.min(failures - 2, 30));

export const createWriteBatches = (deps: WriteBatchesDeps) => {
  /** In the order they were first sent. */
  let batches: Batch[] = [];
  let lastKey = 0;
  /** Each attempt's batch; an attempt is current while it is its batch's `attempt`. */
  const attempts = new Map<Id, Batch>();
  /** A failed batch waits to be sent again, or is on its way: new batches wait behind it. */
  let holding = false;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let failing: DbWorkerError | null = null;

  const send = (batch: Batch) => {
    const attempt: Id = deps.register(() => answered(attempt));
    attempts.set(attempt, batch);
    batch.attempt = attempt;
    batch.sentAt = Date.now();
    deps.post({ ...batch.message, onCompleteIds: [attempt, ...batch.userIds] });
  };

  /**
   * Folds the batches from `from` on into one that is not on its way: their
   * changes in order with each row's merged, the latest subscriptions. What
   * was on its way of them is stale from now on.
   */
  const foldFrom = (from: number): Batch => {
    const folding = batches.slice(from);
    for (const batch of folding) batch.attempt = null;
    const first = folding[0]!;
    const folded: Batch =
      folding.length === 1
        ? first
        : {
            keys: folding.flatMap((batch) => batch.keys),
            message: { ...folding.at(-1)!.message, changes: foldChanges(folding.flatMap((batch) => batch.message.changes)) },
            userIds: folding.flatMap((batch) => batch.userIds),
            attempt: null,
            sentAt: first.sentAt,
            failures: first.failures,
          };
    batches = [...batches.slice(0, from), folded];
    return folded;
  };

  /** Sends what waits, as one batch. */
  const sendWaiting = () => {
    clearTimeout(retryTimer);
    retryTimer = undefined;
    const first = batches.findIndex((batch) => batch.attempt === null);
    if (first !== -1) send(foldFrom(first));
  };

  const answered = (attempt: Id) => {
    const batch = attempts.get(attempt);
    attempts.delete(attempt);
    // An answer to an attempt made before a failure it must follow: it is sent again.
    if (!batch || batch.attempt !== attempt) return;
    batches = batches.filter((b) => b !== batch);
    for (const key of batch.keys) deps.onStored(key);
    if (batch.failures === 0) return;
    holding = false;
    if (failing && !batches.some((b) => b.failures > 0)) {
      failing = null;
      deps.onFailingChange();
    }
    sendWaiting();
  };

  return {
    /** Sends a new batch, or keeps it behind one that failed; gives the batch's key. */
    add: (message: Unnamed, userIds: ReadonlyArray<Id>): BatchKey => {
      const key = ++lastKey;
      const batch: Batch = { keys: [key], message, userIds, attempt: null, sentAt: 0, failures: 0 };
      batches.push(batch);
      if (!holding) send(batch);
      return key;
    },

    /** The worker could not store the attempt named `attempt`. */
    failed: (attempt: Id, error: DbWorkerError) => {
      const batch = attempts.get(attempt);
      attempts.delete(attempt);
      if (!batch || batch.attempt !== attempt) return;
      const retry = foldFrom(batches.indexOf(batch));
      retry.failures = batch.failures + 1;
      retry.sentAt = batch.sentAt;
      holding = true;
      if (retry.failures >= failingAfter && failing !== error) {
        failing = error;
        deps.onFailingChange();
      }
      clearTimeout(retryTimer);
      const wait = retry.sentAt + retryDelayMs(retry.failures) - Date.now();
      if (wait <= 0) sendWaiting();
      else retryTimer = setTimeout(sendWaiting, wait);
    },

    /** A new worker knows none of them: all go to it again, in order, at once. */
    sendAllAgain: () => {
      if (batches.length === 0) return;
      const failures = Math.max(...batches.map((batch) => batch.failures));
      foldFrom(0).failures = failures;
      sendWaiting();
    },

    /** Whether a batch is on its way, and none waits for its next try after a failure. */
    onTheirWay: () => retryTimer === undefined && batches.some((batch) => batch.attempt !== null),
    keys: () => batches.flatMap((batch) => batch.keys),
    size: () => batches.length,
    /** What writes that keep failing failed with, or null. */
    failing: () => failing,
  };
};
