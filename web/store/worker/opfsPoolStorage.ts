/**
 * The web view's storage for the database file: SQLite's pool of
 * origin-private files with synchronous access handles, installed under the
 * store's name in the directory "." + name.
 */
import type { SAHPoolUtil, Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import { databaseFileName, type SqliteStorage } from "../sql/sqliteDriver";

interface OpfsPoolStorageOptions {
  /** How often to try acquiring the pool before giving up. */
  readonly attempts?: number;
  /** Wait before the second attempt; doubled for each later one. */
  readonly retryDelayMs?: number;
}

export const opfsPoolStorage = (options: OpfsPoolStorageOptions = {}): SqliteStorage => ({
  open: async (sqlite3, storeName) => {
    const pool = await installPool(sqlite3, storeName, options.attempts ?? 5, options.retryDelayMs ?? 100);
    return new sqlite3.oo1.DB({ filename: `file:${databaseFileName}`, flags: "c", vfs: pool.vfsName });
  },
});

const installPool = async (
  sqlite3: Sqlite3Static,
  storeName: string,
  attempts: number,
  retryDelayMs: number,
): Promise<SAHPoolUtil> => {
  const poolOptions = {
    name: storeName,
    directory: `.${storeName}`,
    // By default a failed start deletes the pool's directory: the user's data.
    preserveOnInitFailure: true,
    // Another page's worker may still hold the access handles for a moment;
    // without this a retry would only be answered with the first failure.
    forceReinitIfPreviouslyFailed: true,
  };
  for (let attempt = 1; ; attempt++) {
    try {
      return await sqlite3.installOpfsSAHPoolVfs(poolOptions);
    } catch (error) {
      if (attempt >= attempts) throw error;
      await new Promise((resolve) => setTimeout(resolve, retryDelayMs * 2 ** (attempt - 1)));
    }
  }
};
