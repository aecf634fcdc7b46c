/**
 * Opening the store: the database, then in one transaction the owner and
 * clock (read, or made for a new store), the schema upkeep, the quarantine
 * and the sync engine. A failure leaves the file as it was.
 */
import { applyQuarantine } from "../timestamps/applyChanges";
import { createClock } from "../timestamps/clock";
import type { DbSchema } from "../types/dbSchema";
import type { InitializedWorker, WorkerDeps } from "./dbWorkerTypes";
import type { Sync, SyncConfig } from "../sync/syncEngine";
import type { Mnemonic, OwnerEncryptionKey, OwnerId, OwnerWriteKey } from "../types/ownerTypes";
import type { AppOwner } from "../sync/ownerKeys";
import { err, ok, type Result } from "../types/result";
import { applyDbSchema, createQuarantineTable, createStoreTables, readDbSchema } from "./schemaUpkeep";
import { sqlStatement } from "../sql/sql";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import { createAppOwner, createOwnerSecret } from "../sync/ownerKeys";
import { createInitialTimestamp, timestampFromBytes, type Timestamp } from "../timestamps/timestamp";
import { createTimestampIndex } from "../timestamps/timestampIndex";
import type { DbWorkerConfig, DbWorkerError, DbWorkerInput, DbWorkerOutput } from "./workerMessages";

type InitMessage = Extract<DbWorkerInput, { type: "init" }>;

interface StoreConfigRow {
  readonly appOwner: AppOwner;
  readonly clock: Timestamp;
}

const readStoreConfig = (sqlite: SqlDatabase): Result<StoreConfigRow, SqliteError> => {
  const read = sqlite.exec(sqlStatement`
    select "clock", "appOwnerId", "appOwnerEncryptionKey", "appOwnerWriteKey", "appOwnerMnemonic"
    from darvo_config limit 1;`);
  if (!read.ok) return read;
  const row = read.value.rows[0];
  // Thrown inside the start's transaction, which reports it as a SqliteError.
  if (!row) throw new Error("Expected a non-empty readonly array.");
  return ok({
    appOwner: {
      type: "AppOwner",
      id: row["appOwnerId"] as OwnerId,
      encryptionKey: row["appOwnerEncryptionKey"] as OwnerEncryptionKey,
      writeKey: row["appOwnerWriteKey"] as OwnerWriteKey,
      mnemonic: (row["appOwnerMnemonic"] ?? null) as Mnemonic | null,
    },
    clock: timestampFromBytes(row["clock"] as Uint8Array),
  });
};

const saveClock = (sqlite: SqlDatabase) => (bytes: Uint8Array) => {
  const saved = sqlite.exec(sqlStatement.prepared`update darvo_config set "clock" = ${bytes};`);
  return saved.ok ? ok() : saved;
};

interface StartedStore {
  readonly appOwner: AppOwner;
  readonly sync: Sync;
}

/** Reads or creates the store in the open database and starts syncing its owner. */
export const startStore = (
  deps: WorkerDeps,
  sqlite: SqlDatabase,
  config: DbWorkerConfig,
  dbSchema: DbSchema,
  post: (message: DbWorkerOutput) => void,
): Result<StartedStore, DbWorkerError> => {
  const onError = (error: DbWorkerError) => post({ type: "onError", error });
  const started = sqlite.transaction((): Result<StartedStore, DbWorkerError> => {
    const current = readDbSchema(sqlite);
    if (!current.ok) return current;

    let appOwner: AppOwner;
    let clockStart: Timestamp;
    if (current.value.tables["darvo_version"]) {
      const stored = readStoreConfig(sqlite);
      if (!stored.ok) return stored;
      ({ appOwner, clock: clockStart } = stored.value);
    } else {
      appOwner = config.externalAppOwner ?? createAppOwner(createOwnerSecret(deps.randomBytes));
      clockStart = createInitialTimestamp(deps.randomBytes);
      const created = createStoreTables(sqlite, appOwner, clockStart);
      if (!created.ok) return created;
    }

    const upkept = applyDbSchema(sqlite, dbSchema, current.value);
    if (!upkept.ok) return upkept;
    const quarantine = createQuarantineTable(sqlite);
    if (!quarantine.ok) return quarantine;

    const syncConfig: SyncConfig = {
      appOwner,
      transports: config.transports,
      onError,
      onReceive: () => post({ type: "refreshQueries" }),
      onSyncStatus: (status) => post({ type: "onSyncStatus", status }),
    };
    const sync = deps.createSync(
      {
        sqlite,
        clock: createClock(clockStart, saveClock(sqlite)),
        console: deps.console,
        random: deps.random,
        randomBytes: deps.randomBytes,
        time: deps.time,
        timers: deps.timers,
        maxDrift: config.maxDrift,
        dbSchema,
      },
      syncConfig,
    );
    if (!sync.ok) return sync;

    const timestampIndex = createTimestampIndex({ sqlite, random: deps.random, onStorageError: onError });
    const replayed = applyQuarantine({ sqlite, timestampIndex, dbSchema });
    if (!replayed.ok) return replayed;
    return ok({ appOwner, sync: sync.value });
  });
  if (!started.ok) return err(started.error);
  started.value.sync.useOwner(true, started.value.appOwner);
  return started;
};

/** The `init` sequence; null when the store could not start (the pages were told why). */
export const initializeWorker = async (
  deps: WorkerDeps,
  post: (message: DbWorkerOutput) => void,
  { config, dbSchema }: InitMessage,
): Promise<InitializedWorker | null> => {
  deps.console.enabled = config.enableLogging ?? false;
  const opened = await deps.openDatabase({
    name: config.name,
    memory: config.inMemory ?? false,
    ...(config.encryptionKey ? { encryptionKey: config.encryptionKey } : {}),
  });
  if (!opened.ok) {
    post({ type: "onError", error: opened.error });
    return null;
  }
  const sqlite = opened.value;
  const started = startStore(deps, sqlite, config, dbSchema, post);
  if (!started.ok) {
    post({ type: "onError", error: started.error });
    return null;
  }
  return {
    ...deps,
    sqlite,
    postMessage: post,
    config,
    dbSchema,
    queryRows: deps.createQueryRowsCache(sqlite),
    sync: started.value.sync,
    appOwner: started.value.appOwner,
  };
};
