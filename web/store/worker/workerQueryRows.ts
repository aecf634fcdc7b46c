import type { WorkerQueryRowsCache } from "./dbWorkerTypes";
import { createQueryRowsCache, type SentRowsByTab } from "../sql/query";
import type { SqlDatabase } from "../sql/sqlDatabase";

/**
 * The per-page rows cache with a way back: rows read inside a transaction
 * that then rolled back never reached the page, so after such a failure the
 * page's next answers start over with whole lists instead of patching
 * against rows it never had.
 */
export const createWorkerQueryRows = (sqlite: SqlDatabase, sentRows?: SentRowsByTab): WorkerQueryRowsCache => {
  const cache = createQueryRowsCache(sqlite, sentRows);
  // Dropped rather than set aside: rows kept under an old name could never be released.
  return { ...cache, rollback: cache.forget };
};
