/**
 * All the page sees of the store. Writes are validated here and get their id
 * at once; everything one task writes, loads or changes about owners reaches
 * the worker as one message per kind, sent in a microtask after that task.
 */
import { defaultMaxDrift } from "../timestamps/clock";
import { toDbSchema } from "../types/dbSchema";
import { packMessagePack } from "../types/messagePack";
import type { Mnemonic } from "../types/ownerTypes";
import { createCallbackRegistry } from "./callbackRegistry";
import type { Id } from "../types/id";
import { createQueryBuilder, createQueryWith } from "../sql/queryBuilder";
import { createQueryLoads } from "./queryLoads";
import { applyQueryPatches, emptyRows, getTabId, type QueryRows } from "../sql/queryRowsPatching";
import { err, ok } from "../types/result";
import { createWriteTypes, writeToDbChange, type DatabaseSchema, type WriteKind } from "../types/schema";
import type { SerializedQuery } from "../sql/serializedQuery";
import type { BrowserDeps, DarvoConfig, DarvoInstance, LoadOptions, WriteOptions, WriteResult } from "./storeInstanceTypes";
import type { DbChange } from "../types/dbChange";
import type { SyncOwner, SyncStatus, TransportConfig } from "../worker/workerMessages";
import type { DbWorkerConfig, DbWorkerError, DbWorkerInput, DbWorkerOutput } from "../worker/workerMessages";
import { createBackgroundQueries } from "./backgroundQueries";
import { createWriteBatches, type BatchKey } from "./writeBatches";

const defaultDatabaseName = "Darvo";
/** A configuration that names no relay syncs with none; the application always names its own. */
const defaultTransports: ReadonlyArray<TransportConfig> = [];

type WriteEntry =
  | { readonly valid: true; readonly change: DbChange; readonly onComplete?: () => void }
  | { readonly valid: false; readonly table: string; readonly error: unknown };

interface OwnerEntry {
  readonly owner: SyncOwner;
  readonly use: boolean;
  readonly encoded: Uint8Array;
}

const bytesEqual = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((byte, i) => byte === b[i]);

const unique = <T>(items: ReadonlyArray<T>): T[] => [...new Set(items)];

export const createDarvoInstance = <S extends DatabaseSchema>(
  deps: BrowserDeps,
  schema: S,
  config: DarvoConfig = {},
): DarvoInstance<S> => {
  deps.console.enabled = config.enableLogging ?? false;
  const { indexes, reloadUrl = "/", ...workerOptions } = config;
  const workerConfig: DbWorkerConfig = {
    name: defaultDatabaseName,
    transports: defaultTransports,
    maxDrift: defaultMaxDrift,
    enableLogging: false,
    // A key given as undefined keeps its default.
    ...Object.fromEntries(Object.entries(workerOptions).filter(([, value]) => value !== undefined)),
  };
  deps.console.log("[darvo]", "createDarvoInstance", workerConfig.name);

  const tabId = getTabId();
  let lastError: DbWorkerError | null = null;
  const errorListeners = new Set<() => void>();
  let syncStatus: SyncStatus = { unconfirmedChanges: false, relayUnreachable: null };
  const syncStatusListeners = new Set<() => void>();
  // Changed in place: subscribers compare each query's rows, not the map.
  const rows = new Map<SerializedQuery, QueryRows>();
  const rowsListeners = new Set<() => void>();
  const subscriptionCounts = new Map<SerializedQuery, number>();
  const loads = createQueryLoads();
  // Released queries the worker has not yet said it forgot. Their rows stay
  // until it has: its answers sent before then patch them.
  const releasing = new Set<SerializedQuery>();
  /** Drops the rows of released queries nobody has asked for again since. */
  const dropReleased = (queries: Iterable<SerializedQuery>) => {
    for (const query of queries) {
      releasing.delete(query);
      if (!isSubscribed(query) && !loads.has(query)) rows.delete(query);
    }
  };
  let writeQueue: WriteEntry[] = [];
  let loadQueue: SerializedQuery[] = [];
  let ownerQueue: OwnerEntry[] = [];
  const callbacks = createCallbackRegistry<void>(deps.randomBytes);
  const exportCallbacks = createCallbackRegistry<Uint8Array>(deps.randomBytes);
  let writeTypes = createWriteTypes(schema);
  const dbSchema = toDbSchema(schema, indexes);

  let ownerKnown = config.externalAppOwner !== undefined;
  let resolveOwner!: (owner: NonNullable<DarvoConfig["externalAppOwner"]>) => void;
  const appOwner = new Promise<NonNullable<DarvoConfig["externalAppOwner"]>>((resolve) => (resolveOwner = resolve));
  if (config.externalAppOwner) resolveOwner(config.externalAppOwner);

  const worker = deps.createDbWorker(workerConfig.name);
  const post = (message: DbWorkerInput) => worker.postMessage(message);

  /** Each waiter holds the batches it waits for; it is told once none is left. */
  const storedWaiters = new Set<{ readonly batches: Set<BatchKey>; readonly resolve: () => void }>();
  const writeFailingListeners = new Set<() => void>();
  /** When each batch not yet stored was handed over; kept in the order they were. */
  const unstoredSince = new Map<BatchKey, number>();
  const unstoredSinceListeners = new Set<() => void>();
  const oldestUnstored = (): number | null => {
    for (const since of unstoredSince.values()) return since;
    return null;
  };
  const changeUnstoredSince = (change: () => void) => {
    const before = oldestUnstored();
    change();
    if (oldestUnstored() !== before) for (const listener of [...unstoredSinceListeners]) listener();
  };
  /**
   * Writes the worker has not stored yet. A worker that goes away with its page may
   * take them along unapplied, so they are sent again to the one that takes over
   * (a write applied twice stores the same values again); one that failed is sent again.
   */
  const unstored = createWriteBatches({
    post,
    register: (callback) => callbacks.register(callback),
    onStored: (batch) => {
      changeUnstoredSince(() => unstoredSince.delete(batch));
      for (const waiter of storedWaiters) {
        waiter.batches.delete(batch);
        if (waiter.batches.size > 0) continue;
        storedWaiters.delete(waiter);
        waiter.resolve();
      }
    },
    onFailingChange: () => {
      for (const listener of [...writeFailingListeners]) listener();
    },
  });
  const isSubscribed = (query: SerializedQuery) => subscriptionCounts.has(query);

  const postQueries = (queries: ReadonlyArray<SerializedQuery>) => {
    if (queries.length > 0) post({ type: "query", tabId, queries });
  };

  /** Asks again for every loaded and subscribed query; background loads not yet sent come in their turn. */
  const refresh = () => {
    const loaded = loads.queries();
    loads.release(isSubscribed);
    const unsent = background.unsent();
    postQueries(unique([...loaded, ...subscriptionCounts.keys()]).filter((query) => !unsent.has(query)));
  };

  const background = createBackgroundQueries({
    tabId,
    post,
    beforeSend: () => {
      // What the same task waits for goes first.
      if (loadQueue.length > 0) flushLoads();
    },
  });

  let writeProgress = 0;
  const handleMessage = (message: DbWorkerOutput): void => {
    if (message.type !== "onError" && unstored.onTheirWay()) writeProgress += 1;
    switch (message.type) {
      case "onError":
        if (message.failedIds?.[0] !== undefined) unstored.failed(message.failedIds[0], message.error);
        // A failed background message is never answered: the next ones go on.
        background.errored(message);
        if (message.error !== lastError) {
          lastError = message.error;
          for (const listener of errorListeners) listener();
        }
        return;
      case "onGetAppOwner":
        ownerKnown = true;
        resolveOwner(message.appOwner);
        return;
      case "onQueryPatches": {
        if (message.tabId !== tabId) return;
        // Every patch applies to the rows as they were before this message.
        const patched = message.queryPatches.map(({ query, patches }) => [query, applyQueryPatches(rows.get(query) ?? emptyRows, patches)] as const);
        for (const [query, next] of patched) rows.set(query, next);
        for (const { query } of message.queryPatches) loads.answer(query, rows.get(query) ?? emptyRows);
        for (const listener of [...rowsListeners]) listener();
        for (const id of message.onCompleteIds) callbacks.execute(id);
        background.answered(message.queryPatches.map(({ query }) => query));
        return;
      }
      case "onQueriesReleased":
        if (message.tabId === tabId) dropReleased(message.queries);
        return;
      case "refreshQueries":
        if (message.tabId === tabId) return;
        refresh();
        return;
      case "onReset":
        if (message.reload) deps.reloadApp(reloadUrl);
        else callbacks.execute(message.onCompleteId);
        return;
      case "onExport":
        exportCallbacks.execute(message.onCompleteId, message.file);
        return;
      case "onSyncStatus": {
        // The time since is carried over to the page's clock, which need not read as the worker's.
        const { relayUnreachable } = message.status;
        const now = deps.time.now();
        syncStatus = relayUnreachable
          ? { ...message.status, relayUnreachable: { since: now - (relayUnreachable.at - relayUnreachable.since), at: now } }
          : message.status;
        for (const listener of [...syncStatusListeners]) listener();
        return;
      }
      default:
        throw new Error(`exhaustiveCheck unhandled case: ${JSON.stringify(message)}`);
    }
  };
  worker.onMessage(handleMessage);
  // A new worker knows nothing of what this page waits for: ask again.
  worker.onTakeover(() => {
    // The new worker keeps no rows of the released queries.
    dropReleased([...releasing]);
    if (!ownerKnown) post({ type: "getAppOwner" });
    unstored.sendAllAgain();
    // What was on its way to the old worker is asked again with the rest.
    refresh();
    background.restart();
  });

  post({ type: "init", config: workerConfig, dbSchema });
  post({ type: "getAppOwner" });

  const flushWrites = () => {
    const entries = writeQueue;
    writeQueue = [];
    // Already sent by `writesStored` in the same task.
    if (entries.length === 0) return;
    const invalid = entries.filter((entry) => !entry.valid);
    if (invalid.length > 0) {
      // Callers that ignore a write's Result would otherwise never learn of it.
      deps.console.error(
        "[darvo]",
        `A batch of ${entries.length} writes was dropped because ${invalid.length} of them failed validation:`,
        invalid,
      );
      return;
    }
    const changes: DbChange[] = [];
    const onCompleteIds: Id[] = [];
    for (const entry of entries) {
      if (!entry.valid) continue;
      changes.push(entry.change);
      if (entry.onComplete) onCompleteIds.push(callbacks.register(entry.onComplete));
    }
    const batch = unstored.add({ type: "mutate", tabId, changes, subscribedQueries: [...subscriptionCounts.keys()] }, onCompleteIds);
    changeUnstoredSince(() => unstoredSince.set(batch, Date.now()));
  };

  const write =
    (kind: WriteKind) =>
    (table: string, values: unknown, options: WriteOptions = {}): WriteResult => {
      const result = writeToDbChange(
        writeTypes(kind, table),
        options.ownerId === undefined ? { table, kind, values } : { table, kind, values, ownerId: options.ownerId },
        deps.randomBytes,
      );
      if (options.onlyValidate !== true) {
        if (writeQueue.length === 0) {
          // A read asked after this write, in this same task, must see it: what was
          // asked before goes first, rows answered before are asked for again, and
          // what is asked meanwhile goes after the write.
          flushLoads();
          loads.release(isSubscribed);
          queueMicrotask(() => {
            flushWrites();
            flushLoads();
          });
        }
        writeQueue.push(
          result.ok
            ? options.onComplete
              ? { valid: true, change: result.value, onComplete: options.onComplete }
              : { valid: true, change: result.value }
            : { valid: false, table, error: result.error },
        );
      }
      return result.ok ? ok({ id: result.value.id }) : err(result.error as never);
    };

  const queueLoad = (query: SerializedQuery) => {
    loadQueue.push(query);
    if (loadQueue.length === 1) queueMicrotask(flushLoads);
  };

  function flushLoads() {
    // Asked after writes not yet sent: they go right after those.
    if (loadQueue.length === 0 || writeQueue.length > 0) return;
    const queries = unique(loadQueue);
    loadQueue = [];
    deps.console.log("[darvo]", "loadQuery", queries);
    postQueries(queries);
  }

  const loadQuery = (query: SerializedQuery, { background: inBackground = false }: LoadOptions = {}): Promise<QueryRows> => {
    const { promise, isNew } = loads.load(query);
    if (isNew && inBackground) background.add(query);
    else if (isNew || (!inBackground && background.take(query))) {
      // A query waited for now is asked at once, also when it already waits in the background.
      queueLoad(query);
    }
    return promise;
  };

  const flushOwners = () => {
    const entries = ownerQueue;
    ownerQueue = [];
    const cancelled = new Set<number>();
    entries.forEach((entry, index) => {
      if (cancelled.has(index)) return;
      const partner = entries.findIndex(
        (later, laterIndex) =>
          laterIndex > index &&
          !cancelled.has(laterIndex) &&
          later.use !== entry.use &&
          bytesEqual(later.encoded, entry.encoded),
      );
      if (partner === -1) return;
      cancelled.add(index);
      cancelled.add(partner);
    });
    entries.forEach((entry, index) => {
      if (!cancelled.has(index)) post({ type: "useOwner", owner: entry.owner, use: entry.use });
    });
  };

  const queueOwner = (owner: SyncOwner, use: boolean, encoded: Uint8Array) => {
    ownerQueue.push({ owner, use, encoded });
    if (ownerQueue.length === 1) queueMicrotask(flushOwners);
  };

  const reset = (reload: boolean, restore?: { mnemonic: Mnemonic }) =>
    new Promise<void>((resolve) => {
      const onCompleteId = callbacks.register(resolve);
      post(
        restore
          ? { type: "reset", onCompleteId, reload, restore: { mnemonic: restore.mnemonic, dbSchema } }
          : { type: "reset", onCompleteId, reload },
      );
    });

  return {
    insert: write("insert") as DarvoInstance<S>["insert"],
    update: write("update") as DarvoInstance<S>["update"],
    upsert: write("upsert") as DarvoInstance<S>["upsert"],
    createQuery: createQueryWith(createQueryBuilder<S>()),
    loadQuery,
    loadQueries: (queries) => queries.map((query) => loadQuery(query)),
    subscribeQuery: (query) => (listener) => {
      const count = subscriptionCounts.get(query) ?? 0;
      subscriptionCounts.set(query, count + 1);
      // A screen reads its rows when it renders but subscribes only once it is shown. A write
      // or a new worker in between forgets that load, and the screen's next render (a
      // keystroke) would wait for the rows again behind its loading fallback, dropping what
      // was typed. Kept with the rows on screen, and asked for again so they catch up.
      if (count === 0 && loads.keep(query, rows.get(query))) queueLoad(query);
      let seen: QueryRows | undefined;
      const onRows = () => {
        const current = rows.get(query) ?? emptyRows;
        if (current === seen) return;
        seen = current;
        listener();
      };
      rowsListeners.add(onRows);
      return () => {
        seen = undefined;
        const count = (subscriptionCounts.get(query) ?? 1) - 1;
        if (count <= 0) subscriptionCounts.delete(query);
        else subscriptionCounts.set(query, count);
        rowsListeners.delete(onRows);
      };
    },
    getQueryRows: (query) => rows.get(query) ?? emptyRows,
    writesStored: () => {
      flushWrites();
      if (unstored.size() === 0) return Promise.resolve();
      return new Promise<void>((resolve) => storedWaiters.add({ batches: new Set(unstored.keys()), resolve }));
    },
    hasUnstoredWrites: () => writeQueue.length > 0 || unstored.size() > 0,
    getUnstoredSince: oldestUnstored,
    subscribeUnstoredSince: (listener) => {
      unstoredSinceListeners.add(listener);
      return () => unstoredSinceListeners.delete(listener);
    },
    subscribeWriteFailing: (listener) => {
      writeFailingListeners.add(listener);
      return () => writeFailingListeners.delete(listener);
    },
    getWriteFailing: () => unstored.failing(),
    restartWorker: () => worker.restart?.() ?? false,
    writeProgress: () => writeProgress,
    releaseQueries: (queries) => {
      const released: SerializedQuery[] = [];
      const kept: SerializedQuery[] = [];
      for (const query of unique(queries)) (isSubscribed(query) || loads.isPending(query) ? kept : released).push(query);
      if (released.length === 0) return kept;
      for (const query of released) {
        loads.forget(query);
        releasing.add(query);
      }
      post({ type: "releaseQueries", tabId, queries: released });
      return kept;
    },
    appOwner,
    resetAppOwner: (options = {}) => reset(options.reload ?? true),
    restoreAppOwner: (mnemonic, options = {}) => reset(options.reload ?? true, { mnemonic }),
    reloadApp: () => deps.reloadApp(reloadUrl),
    ensureSchema: (next) => {
      writeTypes = createWriteTypes(schema);
      post({ type: "ensureDbSchema", dbSchema: toDbSchema(next) });
    },
    exportDatabase: () =>
      new Promise<Uint8Array>((resolve) => post({ type: "export", onCompleteId: exportCallbacks.register(resolve) })),
    useOwner: (owner) => {
      const encoded = packMessagePack(owner);
      queueOwner(owner, true, encoded);
      return () => queueOwner(owner, false, encoded);
    },
    subscribeError: (listener) => {
      errorListeners.add(listener);
      return () => errorListeners.delete(listener);
    },
    getError: () => lastError,
    subscribeSyncStatus: (listener) => {
      syncStatusListeners.add(listener);
      return () => syncStatusListeners.delete(listener);
    },
    getSyncStatus: () => syncStatus,
    dispose: () => {
      throw new Error("Darvo instance disposal is not yet implemented");
    },
  };
};

/** One instance per database name and page; a later call only re-sends the schema. */
export const getDarvoInstance = (deps: BrowserDeps) => {
  // Instances of different schemas share the map; each name is always asked for with its own.
  const instances = new Map<string, unknown>();
  return <S extends DatabaseSchema>(schema: S, config: DarvoConfig = {}): DarvoInstance<S> => {
    const name = config.name ?? defaultDatabaseName;
    const existing = instances.get(name) as DarvoInstance<S> | undefined;
    if (existing) {
      existing.ensureSchema(schema);
      return existing;
    }
    const instance = createDarvoInstance(deps, schema, config);
    instances.set(name, instance);
    return instance;
  };
};
