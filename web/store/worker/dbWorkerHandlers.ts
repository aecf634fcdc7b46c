/**
 * The worker's answer to every message but `init`. Replies that report
 * stored data (patches, completions, resets) are posted only after their
 * transaction committed: a page must never see rows that were rolled back.
 */
import { applyLocalOnlyChange, isLocalOnlyTable } from "../timestamps/applyChanges";
import type { DbChange } from "../types/dbChange";
import { startStore } from "./dbWorkerStart";
import type { InitializedWorker } from "./dbWorkerTypes";
import { ok, type Result } from "../types/result";
import { applyDbSchema, createStoreTables, dropAllTables } from "./schemaUpkeep";
import { createAppOwner, mnemonicToOwnerSecret } from "../sync/ownerKeys";
import { createInitialTimestamp } from "../timestamps/timestamp";
import type { DbWorkerError, DbWorkerInput } from "./workerMessages";

type Handler<T extends DbWorkerInput["type"]> = (
  worker: InitializedWorker,
  message: Extract<DbWorkerInput, { type: T }>,
) => void;

type Handlers = { readonly [T in Exclude<DbWorkerInput["type"], "init">]: Handler<T> };

const reportError = (worker: InitializedWorker, error: DbWorkerError) =>
  worker.postMessage({ type: "onError", error });

const applyBatch = (worker: InitializedWorker, changes: ReadonlyArray<DbChange>): Result<void, DbWorkerError> => {
  const synced: DbChange[] = [];
  for (const change of changes) {
    if (!isLocalOnlyTable(change.table)) {
      synced.push(change);
      continue;
    }
    const applied = applyLocalOnlyChange(
      { sqlite: worker.sqlite, appOwnerId: worker.appOwner.id, time: worker.time },
      change,
    );
    if (!applied.ok) return applied;
  }
  return synced.length > 0 ? worker.sync.applyChanges(synced) : ok();
};

/**
 * After a reset the running store would keep the dropped owner and write
 * into dropped tables; it starts afresh on the new file instead.
 */
const restartStore = (worker: InitializedWorker) => {
  worker.sync.useOwner(false, worker.appOwner);
  const started = startStore(worker, worker.sqlite, worker.config, worker.dbSchema, worker.postMessage);
  if (!started.ok) {
    reportError(worker, started.error);
    return;
  }
  worker.sync = started.value.sync;
  worker.appOwner = started.value.appOwner;
};

const dbWorkerHandlers: Handlers = {
  getAppOwner: (worker) => worker.postMessage({ type: "onGetAppOwner", appOwner: worker.appOwner }),

  query: (worker, { tabId, queries, background }) => {
    const result = worker.queryRows.runQueries(tabId, queries);
    if (!result.ok) {
      // Named, so the page can send its next background queries.
      return worker.postMessage(
        background ? { type: "onError", error: result.error, failedBackground: { tabId, queries } } : { type: "onError", error: result.error },
      );
    }
    worker.postMessage({ type: "onQueryPatches", tabId, queryPatches: result.value, onCompleteIds: [] });
  },

  mutate: (worker, { tabId, changes, onCompleteIds, subscribedQueries }) => {
    const result = worker.sqlite.transaction(() => {
      const applied = applyBatch(worker, changes);
      if (!applied.ok) return applied;
      return worker.queryRows.runQueries(tabId, subscribedQueries);
    });
    if (!result.ok) {
      worker.sync.onRollback();
      worker.queryRows.rollback?.(tabId);
      // Named, so the page can send the batch again.
      return worker.postMessage({ type: "onError", error: result.error, failedIds: onCompleteIds });
    }
    worker.sync.onCommit();
    worker.postMessage({ type: "onQueryPatches", tabId, queryPatches: result.value, onCompleteIds });
    worker.postMessage({ type: "refreshQueries", tabId });
  },

  reset: (worker, { onCompleteId, reload, restore }) => {
    const result = worker.sqlite.transaction((): Result<void, DbWorkerError> => {
      const dropped = dropAllTables(worker.sqlite);
      if (!dropped.ok) return dropped;
      if (!restore) return ok();
      const tables = applyDbSchema(worker.sqlite, restore.dbSchema, { tables: {}, indexes: [] });
      if (!tables.ok) return tables;
      const secret = mnemonicToOwnerSecret(restore.mnemonic);
      // Thrown inside the transaction, so it is reported as a SqliteError.
      if (!secret.ok) throw new Error("The mnemonic is not valid.");
      return createStoreTables(worker.sqlite, createAppOwner(secret.value), createInitialTimestamp(worker.randomBytes));
    });
    if (!result.ok) return reportError(worker, result.error);
    worker.postMessage({ type: "onReset", onCompleteId, reload });
    // Also when the pages are about to reload: a write that reaches the worker
    // before they do belongs to the new owner, not to the dropped one.
    restartStore(worker);
  },

  releaseQueries: (worker, { tabId, queries }) => {
    worker.queryRows.release(tabId, queries);
    worker.postMessage({ type: "onQueriesReleased", tabId, queries });
  },

  ensureDbSchema: (worker, { dbSchema }) => {
    const result = worker.sqlite.transaction(() => applyDbSchema(worker.sqlite, dbSchema));
    if (!result.ok) reportError(worker, result.error);
  },

  export: (worker, { onCompleteId }) => {
    const file = worker.sqlite.export();
    if (!file.ok) return reportError(worker, file.error);
    worker.postMessage({ type: "onExport", onCompleteId, file: file.value });
  },

  useOwner: (worker, { use, owner }) => worker.sync.useOwner(use, owner),
};

export const handleDbWorkerMessage = (worker: InitializedWorker, message: DbWorkerInput): void => {
  const handler = (dbWorkerHandlers as unknown as Record<string, Handler<never> | undefined>)[message.type];
  if (message.type === "init" || !handler) {
    throw new Error(`The database worker has no handler for messages of type ${JSON.stringify(message.type)}.`);
  }
  handler(worker, message as never);
};


