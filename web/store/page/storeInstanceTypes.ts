import type { DbIndexesBuilder } from "../types/dbSchema";
import type { Id } from "../types/id";
import type { Mnemonic, OwnerId } from "../types/ownerTypes";
import type { RandomBytes } from "../types/random";
import type { Result } from "../types/result";
import type { DatabaseSchema, InsertValues, UpdateValues, UpsertValues, WriteError } from "../types/schema";
import type { DbWorkerHandle } from "./sharedDbWorker";
import type { SqlQueryOptions } from "../sql/sql";
import type { StoreConsole } from "../types/storeConsole";
import type { DbWorkerError, DbWorkerInput, DbWorkerOutput } from "../worker/workerMessages";
import type { AppOwner } from "../sync/ownerKeys";
import type { SyncOwner, SyncStatus, TransportConfig } from "../worker/workerMessages";
import type { QueryBuilder } from "../sql/queryBuilder";
import type { QueryRows } from "../sql/queryRowsPatching";
import type { SerializedQuery } from "../sql/serializedQuery";

export interface DarvoConfig {
  /** Names the database storage, the cross-page channel and lock, and the instance memo. */
  readonly name?: string;
  readonly transports?: ReadonlyArray<TransportConfig>;
  /** How far, in milliseconds, a timestamp may run ahead of the local clock. */
  readonly maxDrift?: number;
  readonly enableLogging?: boolean;
  readonly inMemory?: boolean;
  readonly encryptionKey?: Uint8Array;
  /** The owner to use on first start instead of a new one. */
  readonly externalAppOwner?: AppOwner;
  readonly indexes?: DbIndexesBuilder;
  /** The address loaded after a reset or restore. */
  readonly reloadUrl?: string;
}

/** The platform services an instance is made with. */
export interface BrowserDeps {
  readonly console: StoreConsole;
  readonly createDbWorker: (name: string) => DbWorkerHandle<DbWorkerInput, DbWorkerOutput>;
  readonly randomBytes: RandomBytes;
  readonly reloadApp: (url: string) => void;
  readonly time: StoreTime;
}

export interface StoreTime {
  /** The current time as a 24-character ISO text; throws when the clock gives no valid one. */
  readonly nowIso: () => string;
  readonly now: () => number;
}

export interface WriteOptions {
  /** Validate and return the result; queue nothing. */
  readonly onlyValidate?: boolean;
  /** Runs once the worker has answered the batch and its patches are applied. */
  readonly onComplete?: () => void;
  /** Write the row for this owner instead of the application's owner. */
  readonly ownerId?: OwnerId;
}

export type WriteResult = Result<{ readonly id: Id }, WriteError>;

export interface ResetOptions {
  readonly reload?: boolean;
}

export interface LoadOptions {
  /**
   * Nobody waits for the answer (an index fed, pictures, a sweep): such
   * queries go a few to a message, the next message once an earlier one is
   * answered, and the worker takes them only when nothing else waits. Loaded
   * again without it while still waiting, a query is asked for at once.
   */
  readonly background?: boolean;
}

export interface DarvoInstance<S extends DatabaseSchema = DatabaseSchema> {
  readonly insert: <T extends keyof S & string>(
    table: T,
    values: InsertValues<S, T>,
    options?: WriteOptions,
  ) => WriteResult;
  readonly update: <T extends keyof S & string>(
    table: T,
    values: UpdateValues<S, T>,
    options?: WriteOptions,
  ) => WriteResult;
  readonly upsert: <T extends keyof S & string>(
    table: T,
    values: UpsertValues<S, T>,
    options?: WriteOptions,
  ) => WriteResult;
  readonly createQuery: (
    build: (db: QueryBuilder<S>) => { compile(): { sql: string; parameters: ReadonlyArray<unknown> } },
    options?: SqlQueryOptions,
  ) => SerializedQuery;
  readonly loadQuery: (query: SerializedQuery, options?: LoadOptions) => Promise<QueryRows>;
  readonly loadQueries: (queries: ReadonlyArray<SerializedQuery>) => Promise<QueryRows>[];
  readonly subscribeQuery: (query: SerializedQuery) => (listener: () => void) => () => void;
  readonly getQueryRows: (query: SerializedQuery) => QueryRows;
  /**
   * Forgets the rows of queries read once and no longer needed, in the page
   * and in the worker (which keeps each query's last rows to send only what
   * changed). A query that is subscribed or still loading is kept; one loaded
   * again later is answered whole. The page's rows go once the worker has
   * forgotten its own. Returns the queries it kept.
   */
  readonly releaseQueries: (queries: ReadonlyArray<SerializedQuery>) => ReadonlyArray<SerializedQuery>;
  /**
   * Sends the writes of this task at once and resolves when the worker has
   * stored every write sent so far. A batch the worker failed to store is sent
   * again until it is stored, so a caller that must not wait forever bounds
   * the wait itself.
   */
  readonly writesStored: () => Promise<void>;
  /** Told when writes start to keep failing, and when every one is stored again. */
  readonly subscribeWriteFailing: (listener: () => void) => () => void;
  /** What writes that keep failing failed with last, or null when none does. */
  readonly getWriteFailing: () => DbWorkerError | null;
  /**
   * Ends the worker this page owns and starts another, which is sent again
   * what this page waits for; for a worker whose way to its files went away.
   * False when another page owns the worker.
   */
  readonly restartWorker: () => boolean;
  /** Whether a write is queued or sent and not yet stored. */
  readonly hasUnstoredWrites: () => boolean;
  /** When the oldest write not yet stored was handed to the worker (Date.now), or null when every one is stored. */
  readonly getUnstoredSince: () => number | null;
  /** Told when that changes. */
  readonly subscribeUnstoredSince: (listener: () => void) => () => void;
  /**
   * A count that grows while the worker moves on towards storing the writes sent
   * to it: its answers while one is on its way (not while a failed one waits to
   * be sent again).
   */
  readonly writeProgress: () => number;
  readonly appOwner: Promise<AppOwner>;
  readonly resetAppOwner: (options?: ResetOptions) => Promise<void>;
  readonly restoreAppOwner: (mnemonic: Mnemonic, options?: ResetOptions) => Promise<void>;
  readonly reloadApp: () => void;
  readonly ensureSchema: (schema: DatabaseSchema) => void;
  readonly exportDatabase: () => Promise<Uint8Array>;
  readonly useOwner: (owner: SyncOwner) => () => void;
  readonly subscribeError: (listener: () => void) => () => void;
  readonly getError: () => DbWorkerError | null;
  /** What the sync engine last said of the relay; a page started later hears its next change. */
  readonly subscribeSyncStatus: (listener: () => void) => () => void;
  readonly getSyncStatus: () => SyncStatus;
  /** Instances live as long as the page. */
  readonly dispose: () => never;
}
