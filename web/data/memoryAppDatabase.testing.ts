/**
 * An application store for Node tests: the real store instance talking to
 * the real database worker code over an in-memory SQLite database, with
 * messages passed as a worker would (copied, one event each).
 */
import { createDarvoInstance, createRandomBytes, getOrThrow, type DarvoConfig, type QueryRows, type SerializedQuery } from "../store";
import { createDbWorkerPump } from "../store/worker/DbWorkerPump";
import { handleDbWorkerMessage } from "../store/worker/DbWorkerHandlers";
import { initializeWorker } from "../store/worker/DbWorkerStart";
import type { WorkerDeps } from "../store/worker/DbWorkerTypes";
import { openSqlDatabase } from "../store/sql/SqlDatabase";
import { silentLogger } from "../store/sql/SqlDatabase.testing";
import { createSqliteDriver, memoryStorage } from "../store/sql/SqliteDriver";
import { createStoreConsole } from "../store/types/StoreConsole";
import type { CreateWebSocketTransport } from "../store/sync/RelayConnection";
import { createSync } from "../store/sync/SyncEngine";
import type { DbChange } from "../store/types/DbChange";
import type { DbWorkerInput, DbWorkerOutput } from "../store/worker/WorkerMessages";
import { createWorkerQueryRows } from "../store/worker/WorkerQueryRows";
import type { AppDatabase } from "./appDatabase";
import { databaseIndexes, databaseSchema } from "./schema";

const later = (run: () => void) => setTimeout(run, 0);

export interface MemoryAppDatabase {
  readonly db: AppDatabase;
  /** Moves the worker's clock on, so rows written next are stamped later. */
  readonly advanceClock: (ms: number) => void;
  /** Runs SQL straight on the worker's database. */
  readonly sql: (text: string) => ReadonlyArray<Record<string, unknown>>;
  /** The whole database as the bytes of a file. */
  readonly exportFile: () => Uint8Array;
  /** Waits until both sides have handled every message in flight. */
  readonly settle: () => Promise<void>;
  /** Subscribes to `query` like a mounted screen; gives a reader of its current rows. */
  readonly live: (query: SerializedQuery) => () => QueryRows;
  readonly sent: DbWorkerInput[];
  readonly reloads: string[];
}

export interface MemoryAppDatabaseOptions {
  /** Sockets to the relays of `config.transports`; without it the store never reaches one. */
  readonly createWebSocket?: CreateWebSocketTransport;
  /**
   * Changes each write on its way to the worker, past the page's checks: a
   * device that sends what this one's pages never would.
   */
  readonly rewriteChange?: (change: DbChange) => DbChange;
}

export const createMemoryAppDatabase = (
  config: DarvoConfig = {},
  { createWebSocket, rewriteChange }: MemoryAppDatabaseOptions = {},
): MemoryAppDatabase => {
  let offset = 0;
  const time = {
    now: () => Date.now() + offset,
    nowIso: () => new Date(Date.now() + offset).toISOString(),
  };
  let sqlite: Awaited<ReturnType<typeof openSqlDatabase>> | null = null;
  let inFlight = 0;
  const deliver = (run: () => void) => {
    inFlight++;
    later(() => {
      inFlight--;
      run();
    });
  };

  const workerDeps: WorkerDeps = {
    console: createStoreConsole(),
    openDatabase: async () => {
      sqlite = await openSqlDatabase(
        () => createSqliteDriver("Test", { memory: true, storage: memoryStorage }),
        silentLogger,
      );
      return sqlite;
    },
    createSync: createWebSocket ? (deps, syncConfig) => createSync({ ...deps, createWebSocket }, syncConfig) : createSync,
    createQueryRowsCache: createWorkerQueryRows,
    random: { next: Math.random },
    randomBytes: createRandomBytes(),
    time,
  };

  let toPage: (message: DbWorkerOutput) => void = () => {};
  let starting: Promise<unknown> = Promise.resolve();
  const postToPage = (message: DbWorkerOutput) => {
    const copy = structuredClone(message);
    deliver(() => toPage(copy));
  };
  const pump = createDbWorkerPump({
    post: postToPage,
    init: (message) => {
      const started = initializeWorker(workerDeps, postToPage, message);
      starting = started;
      return started;
    },
    handle: handleDbWorkerMessage,
    schedule: deliver,
  });

  const sent: DbWorkerInput[] = [];
  const reloads: string[] = [];
  const db = createDarvoInstance(
    {
      console: createStoreConsole(),
      createDbWorker: () => ({
        postMessage: (message) => {
          sent.push(message);
          const copy = structuredClone(
            rewriteChange && message.type === "mutate" ? { ...message, changes: message.changes.map(rewriteChange) } : message,
          );
          deliver(() => pump(copy));
        },
        onMessage: (listener) => (toPage = listener),
        onTakeover: () => {},
      }),
      randomBytes: createRandomBytes(),
      reloadApp: (url) => reloads.push(url),
      time,
    },
    databaseSchema,
    { inMemory: true, transports: [], indexes: databaseIndexes, ...config },
  );

  // The worker's start may begin only once its init message is delivered, after a first
  // wait here began: quiet counts only once the start awaited is still the latest.
  const settle = async () => {
    for (;;) {
      const awaited = starting;
      await awaited;
      await new Promise((resolve) => setTimeout(resolve, 1));
      if (inFlight === 0 && starting === awaited) return;
    }
  };

  return {
    db,
    advanceClock: (ms) => (offset += ms),
    sql: (text) => {
      if (!sqlite) throw new Error("the database is not open yet");
      return getOrThrow(getOrThrow(sqlite).exec({ sql: text, parameters: [] })).rows;
    },
    exportFile: () => {
      if (!sqlite) throw new Error("the database is not open yet");
      return getOrThrow(getOrThrow(sqlite).export());
    },
    settle,
    live: (query) => {
      db.subscribeQuery(query)(() => {});
      void db.loadQuery(query);
      return () => db.getQueryRows(query);
    },
    sent,
    reloads,
  };
};
