/**
 * How the database worker opens its file in each storage. Kept apart from the
 * worker's start so that benchmarks open the file exactly as the worker does.
 */
import type { DbWorkerStorage } from "./dbWorkerStorage";
import { desktopFileStorage } from "./desktopFile";
import { opfsPoolStorage } from "./opfsPoolStorage";
import type { SqliteStorage } from "../sql/sqliteDriver";

/**
 * This worker is the file's only connection, so it keeps the lock for its
 * life and logs commits ahead: a commit is then one append and one flush of
 * the pool instead of a journal made, flushed and removed every time.
 */
const exclusiveWal = (storage: SqliteStorage): SqliteStorage => ({
  open: async (sqlite3, storeName) => {
    const db = await storage.open(sqlite3, storeName);
    try {
      db.exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    } catch (error) {
      db.close();
      throw error;
    }
    return db;
  },
});

/** The desktop file store sets the same pragmas itself when it opens. */
export const dbWorkerSqliteStorage = (storage: DbWorkerStorage): SqliteStorage =>
  storage === "desktop-file" ? desktopFileStorage() : exclusiveWal(opfsPoolStorage());
