import { getOrThrow } from "../types/result";
import { openSqlDatabase, type SqlDatabase, type SqlLogger } from "./sqlDatabase";
import { createSqliteDriver, memoryStorage, type SqliteStorage } from "./sqliteDriver";

export const silentLogger: SqlLogger = { log: () => {} };

/** A fresh in-memory database, as the store's tests run it under Node. */
export const openMemoryDatabase = async (logger: SqlLogger = silentLogger): Promise<SqlDatabase> =>
  getOrThrow(
    await openSqlDatabase(
      () => createSqliteDriver("Test", { memory: true, storage: memoryStorage }),
      logger,
    ),
  );

/**
 * A fresh in-memory database that counts the steps of the engine's virtual
 * machine: the work its statements do, the same on a fast machine as on a
 * busy one.
 */
export const openCountedMemoryDatabase = async (): Promise<{ readonly sqlite: SqlDatabase; readonly steps: () => number }> => {
  let steps = 0;
  const storage: SqliteStorage = {
    open: (sqlite3) => {
      const db = new sqlite3.oo1.DB(":memory:", "c");
      sqlite3.capi.sqlite3_progress_handler(db.pointer!, 1, () => (steps++, 0), 0);
      return Promise.resolve(db);
    },
  };
  const sqlite = getOrThrow(await openSqlDatabase(() => createSqliteDriver("Test", { memory: false, storage }), silentLogger));
  return { sqlite, steps: () => steps };
};
