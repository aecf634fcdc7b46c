/**
 * The page's loads of queries: one promise per query until the worker's
 * first answer, then promises that already carry their rows so a screen can
 * read them without waiting (React's `use` reads `status` and `value`).
 */
import type { QueryRows } from "../sql/QueryRowsPatching";
import type { SerializedQuery } from "../sql/SerializedQuery";

type LoadPromise = Promise<QueryRows> & {
  status?: "pending" | "fulfilled";
  value?: QueryRows;
};

interface LoadEntry {
  promise: LoadPromise;
  resolve: ((rows: QueryRows) => void) | null;
  releaseOnAnswer: boolean;
}

const fulfilled = (rows: QueryRows): LoadPromise =>
  Object.assign(Promise.resolve(rows), { status: "fulfilled" as const, value: rows });

interface QueryLoads {
  /** The query's promise; `isNew` when nothing was loading it yet. */
  readonly load: (query: SerializedQuery) => { readonly promise: LoadPromise; readonly isNew: boolean };
  readonly answer: (query: SerializedQuery, rows: QueryRows) => void;
  /** Forgets answered loads nobody subscribes to; pending ones at the next release once answered. */
  readonly release: (isSubscribed: (query: SerializedQuery) => boolean) => void;
  /**
   * Keeps the load of a query that has just been subscribed, with `known` rows
   * when it was already forgotten; true when its rows must be asked for again.
   */
  readonly keep: (query: SerializedQuery, known: QueryRows | undefined) => boolean;
  readonly queries: () => SerializedQuery[];
  /** Whether the query was asked for and not yet answered. */
  readonly isPending: (query: SerializedQuery) => boolean;
  /** Whether a load of the query is kept, answered or not. */
  readonly has: (query: SerializedQuery) => boolean;
  /** Forgets an answered load. */
  readonly forget: (query: SerializedQuery) => void;
}

export const createQueryLoads = (): QueryLoads => {
  const entries = new Map<SerializedQuery, LoadEntry>();
  return {
    load: (query) => {
      const existing = entries.get(query);
      if (existing) return { promise: existing.promise, isNew: false };
      let resolve!: (rows: QueryRows) => void;
      const promise: LoadPromise = new Promise<QueryRows>((r) => (resolve = r));
      promise.status = "pending";
      entries.set(query, { promise, resolve, releaseOnAnswer: false });
      return { promise, isNew: true };
    },
    answer: (query, rows) => {
      const entry = entries.get(query);
      if (!entry) return;
      if (entry.resolve) {
        entry.promise.status = "fulfilled";
        entry.promise.value = rows;
        entry.resolve(rows);
        entry.resolve = null;
      } else {
        entry.promise = fulfilled(rows);
      }
      // Released while it was on its way, it is forgotten at the next release,
      // not now: the screen waiting for it asks for it again when the answer
      // wakes it, and a write before each answer kept it waiting for ever.
      // Kept, the screen shows these rows and catches up once it subscribes.
    },
    release: (isSubscribed) => {
      for (const [query, entry] of entries) {
        if (isSubscribed(query)) continue;
        if (entry.resolve) entry.releaseOnAnswer = true;
        else entries.delete(query);
      }
    },
    keep: (query, known) => {
      const entry = entries.get(query);
      if (entry) {
        const stale = entry.releaseOnAnswer;
        entry.releaseOnAnswer = false;
        return stale;
      }
      if (known === undefined) return false;
      entries.set(query, { promise: fulfilled(known), resolve: null, releaseOnAnswer: false });
      return true;
    },
    queries: () => [...entries.keys()],
    isPending: (query) => entries.get(query)?.resolve != null,
    has: (query) => entries.has(query),
    forget: (query) => {
      if (entries.get(query)?.resolve === null) entries.delete(query);
    },
  };
};
