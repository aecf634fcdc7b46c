/**
 * Loads nobody waits for (the search feed, pictures, sweeps): sent a few to
 * a message and a few messages at a time, the next once one is answered. The
 * worker handles them only when nothing else waits, so how many wait there
 * costs the cook nothing, while a screen's query never queues behind many.
 *
 * A slot is freed by the answer to its message, or by the worker's report
 * that this page's message of exactly those queries failed. Any other error
 * (a write's, a sync fault's, another page's) frees none.
 */
import type { SerializedQuery } from "../sql/serializedQuery";
import type { DbWorkerOutput, TabId } from "../worker/workerMessages";

/**
 * Background queries in one message. Small, so that what the worker is busy
 * with when a screen asks for something is little: in the desktop window the
 * pictures of a screenful of cards in one message held a sheet's query back
 * for seconds.
 */
export const backgroundBatch = 4;
/**
 * Background messages on their way at once: the worker has the next ones at
 * hand while the page takes in an answer.
 */
export const backgroundInFlight = 4;

type ErrorMessage = Extract<DbWorkerOutput, { type: "onError" }>;

interface BackgroundQueriesDeps {
  readonly tabId: TabId;
  readonly post: (message: { type: "query"; tabId: TabId; queries: ReadonlyArray<SerializedQuery>; background: true }) => void;
  /** Runs before background messages are sent: what the same task waits for goes first. */
  readonly beforeSend: () => void;
  /** Runs a function after the current task's own code; a microtask unless given. */
  readonly later?: (run: () => void) => void;
}

const sameQueries = (a: ReadonlyArray<SerializedQuery>, b: ReadonlyArray<SerializedQuery>) =>
  a.length === b.length && a.every((query, i) => query === b[i]);

export const createBackgroundQueries = (deps: BackgroundQueriesDeps) => {
  const later = deps.later ?? queueMicrotask;
  /** Background loads not yet answered. */
  const waiting = new Set<SerializedQuery>();
  /** Those not yet sent, in order. */
  let queue: SerializedQuery[] = [];
  /** The messages on their way. */
  let sent: Array<ReadonlyArray<SerializedQuery>> = [];
  let scheduled = false;

  const send = () => {
    scheduled = false;
    deps.beforeSend();
    // Those answered meanwhile (by a write's answer, say) need no asking.
    queue = queue.filter((query) => waiting.has(query));
    while (sent.length < backgroundInFlight && queue.length > 0) {
      const queries = queue.splice(0, backgroundBatch);
      sent.push(queries);
      deps.post({ type: "query", tabId: deps.tabId, queries, background: true });
    }
  };

  const sendLater = () => {
    if (scheduled) return;
    scheduled = true;
    // After the current task, so that what it loads goes in the same message.
    later(send);
  };

  /** Frees the slot of the message of exactly these queries, if one is on its way. */
  const settle = (queries: ReadonlyArray<SerializedQuery>) => {
    const at = sent.findIndex((message) => sameQueries(message, queries));
    if (at === -1) return;
    sent.splice(at, 1);
    sendLater();
  };

  return {
    /** A background load of a query not loaded before. */
    add: (query: SerializedQuery) => {
      waiting.add(query);
      queue.push(query);
      sendLater();
    },

    /** A load waited for now takes the query out of the background; true when it waited there. */
    take: (query: SerializedQuery): boolean => waiting.delete(query),

    /** The queries that wait their turn in the background, not yet sent. */
    unsent: (): ReadonlySet<SerializedQuery> => new Set(queue.filter((query) => waiting.has(query))),

    /** The worker answered these queries in one message. */
    answered: (queries: ReadonlyArray<SerializedQuery>) => {
      for (const query of queries) waiting.delete(query);
      settle(queries);
    },

    /** The worker reported an error: only the failure of one of this page's background messages frees its slot. */
    errored: (message: ErrorMessage) => {
      const failed = message.failedBackground;
      if (failed && failed.tabId === deps.tabId) settle(failed.queries);
    },

    /** A new worker lost what was on its way: it is asked again with the rest. */
    restart: () => {
      sent = [];
      sendLater();
    },

    /** Background messages on their way. */
    inFlight: () => sent.length,
  };
};
