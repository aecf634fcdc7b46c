/**
 * What the database worker is built from and what it holds once the
 * database is open. The handlers of every message but `init` work on the
 * initialised worker only.
 */
import type { AppOwner } from "../sync/ownerKeys";
import type { Sync, SyncConfig, SyncDeps } from "../sync/syncEngine";
import type { DbSchema } from "../types/dbSchema";
import type { Id } from "../types/id";
import type { QueryRowsCache as BaseQueryRowsCache } from "../sql/query";
import type { RandomBytes } from "../types/random";
import type { Result } from "../types/result";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import type { StoreConsole } from "../types/storeConsole";
import type { DbWorkerConfig, DbWorkerError, DbWorkerOutput } from "./workerMessages";
import type { SyncTimers } from "../sync/relayWatch";

export interface WorkerTime {
  readonly nowIso: () => string;
  readonly now: () => number;
}

export interface OpenDatabaseOptions {
  readonly name: string;
  readonly memory: boolean;
  readonly encryptionKey?: Uint8Array;
}

/** The sync engine, made at every start of the store. */
export type CreateSync = (deps: SyncDeps, config: SyncConfig) => Result<Sync, DbWorkerError>;

/** Runs page queries and remembers, per page, the rows it last sent. */
export interface WorkerQueryRowsCache extends BaseQueryRowsCache {
  /** Forgets the rows of the tab's last run: its transaction rolled back, so the page never got them. */
  readonly rollback?: (tabId: Id) => void;
}

export interface WorkerDeps {
  readonly console: StoreConsole;
  readonly openDatabase: (options: OpenDatabaseOptions) => Promise<Result<SqlDatabase, SqliteError>>;
  readonly createSync: CreateSync;
  readonly createQueryRowsCache: (sqlite: SqlDatabase) => WorkerQueryRowsCache;
  readonly random: { readonly next: () => number };
  readonly randomBytes: RandomBytes;
  readonly time: WorkerTime;
  /** The sync's timers; the system's unless given. */
  readonly timers?: SyncTimers;
}

export interface InitializedWorker extends WorkerDeps {
  readonly sqlite: SqlDatabase;
  readonly postMessage: (message: DbWorkerOutput) => void;
  readonly config: DbWorkerConfig;
  /** The schema given at `init`; changes are judged against it. */
  readonly dbSchema: DbSchema;
  readonly queryRows: WorkerQueryRowsCache;
  /** Replaced when a reset without reload starts the store afresh. */
  sync: Sync;
  appOwner: AppOwner;
}
