import { getOrThrow } from "../types/Result";
import { openSqlDatabase, type SqlDatabase, type SqlLogger } from "./SqlDatabase";
import { createSqliteDriver, memoryStorage } from "./SqliteDriver";

export const silentLogger: SqlLogger = { log: () => {} };

/** A fresh in-memory database, as the store's tests run it under Node. */
export const openMemoryDatabase = async (logger: SqlLogger = silentLogger): Promise<SqlDatabase> =>
  getOrThrow(
    await openSqlDatabase(
      () => createSqliteDriver("Test", { memory: true, storage: memoryStorage }),
      logger,
    ),
  );
