/**
 * Everything the page and the database worker say to each other. Records
 * cross by structured cloning, so bytes stay bytes and sets stay sets.
 */
import type { DbChange } from "../types/dbChange";
import type { DbSchema } from "../types/dbSchema";
import type { Id } from "../types/id";
import type { Mnemonic } from "../types/ownerTypes";
import type { AppOwner } from "../sync/ownerKeys";
import type { SyncOwner, SyncStatus, TransportConfig } from "../sync/syncEngine";

export type { SyncOwner, SyncStatus, TransportConfig };
import type { QueryPatch, SerializedQuery } from "../sql/serializedQuery";

/** What of the instance configuration the worker needs. */
export interface DbWorkerConfig {
  readonly name: string;
  readonly transports: ReadonlyArray<TransportConfig>;
  readonly maxDrift: number;
  readonly enableLogging: boolean;
  readonly inMemory?: boolean;
  readonly encryptionKey?: Uint8Array;
  readonly externalAppOwner?: AppOwner;
}

export type TabId = Id;
export type CallbackId = Id;

export type DbWorkerInput =
  | { readonly type: "init"; readonly config: DbWorkerConfig; readonly dbSchema: DbSchema }
  | { readonly type: "getAppOwner" }
  | {
      readonly type: "query";
      readonly tabId: TabId;
      readonly queries: ReadonlyArray<SerializedQuery>;
      /** Nobody waits for these answers: the worker handles them when nothing else waits. */
      readonly background?: boolean;
    }
  | {
      readonly type: "mutate";
      readonly tabId: TabId;
      readonly changes: ReadonlyArray<DbChange>;
      readonly onCompleteIds: ReadonlyArray<CallbackId>;
      readonly subscribedQueries: ReadonlyArray<SerializedQuery>;
    }
  | {
      readonly type: "reset";
      readonly onCompleteId: CallbackId;
      readonly reload: boolean;
      readonly restore?: { readonly mnemonic: Mnemonic; readonly dbSchema: DbSchema };
    }
  | {
      /** The page no longer needs these queries' rows; the worker forgets what it last sent of them. */
      readonly type: "releaseQueries";
      readonly tabId: TabId;
      readonly queries: ReadonlyArray<SerializedQuery>;
    }
  | { readonly type: "ensureDbSchema"; readonly dbSchema: DbSchema }
  | { readonly type: "export"; readonly onCompleteId: CallbackId }
  | { readonly type: "useOwner"; readonly owner: SyncOwner; readonly use: boolean };

export interface QueryPatches {
  readonly query: SerializedQuery;
  readonly patches: ReadonlyArray<QueryPatch>;
}

export type DbWorkerOutput =
  /**
   * `failedIds`: the callback ids of the write batch that failed, when one did.
   * `failedBackground`: the page's background message that failed, when one did.
   */
  | {
      readonly type: "onError";
      readonly error: DbWorkerError;
      readonly failedIds?: ReadonlyArray<CallbackId>;
      readonly failedBackground?: { readonly tabId: TabId; readonly queries: ReadonlyArray<SerializedQuery> };
    }
  | { readonly type: "onGetAppOwner"; readonly appOwner: AppOwner }
  | {
      readonly type: "onQueryPatches";
      readonly tabId: TabId;
      readonly queryPatches: ReadonlyArray<QueryPatches>;
      readonly onCompleteIds: ReadonlyArray<CallbackId>;
    }
  | { readonly type: "refreshQueries"; readonly tabId?: TabId }
  /** Every answer to those queries sent before this one was against rows the worker has now forgotten. */
  | { readonly type: "onQueriesReleased"; readonly tabId: TabId; readonly queries: ReadonlyArray<SerializedQuery> }
  | { readonly type: "onReset"; readonly onCompleteId: CallbackId; readonly reload: boolean }
  | { readonly type: "onExport"; readonly onCompleteId: CallbackId; readonly file: Uint8Array }
  | { readonly type: "onSyncStatus"; readonly status: SyncStatus };

/** Any error record the worker reports: every one has a `type`. */
export interface DbWorkerError {
  readonly type: string;
}
