import type { WorkerQueryRowsCache } from "./DbWorkerTypes";
import { createQueryRowsCache } from "../sql/Query";
import type { SqlDatabase } from "../sql/SqlDatabase";

/**
 * The per-page rows cache with a way back: rows read inside a transaction
 * that then rolled back never reached the page, so after such a failure the
 * page's next answers start over with whole lists instead of patching
 * against rows it never had.
 */
export const createWorkerQueryRows = (sqlite: SqlDatabase): WorkerQueryRowsCache => {
  const cache = createQueryRowsCache(sqlite);
  const generations = new Map<string, number>();
  const keyOf = (tabId: string) => `${tabId}#${generations.get(tabId) ?? 0}`;
  return {
    runQueries: (tabId, queries) => cache.runQueries(keyOf(tabId), queries),
    release: (tabId, queries) => cache.release(keyOf(tabId), queries),
    rollback: (tabId) => generations.set(tabId, (generations.get(tabId) ?? 0) + 1),
  };
};
