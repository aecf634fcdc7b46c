/// <reference lib="webworker" />
/**
 * The database worker: the one place the store's SQLite database lives. The
 * page holding the store's lock starts it; every page reaches it through the
 * worker messages.
 */
import { createDbWorkerPump } from "./DbWorkerPump";
import { handleDbWorkerMessage } from "./DbWorkerHandlers";
import { initializeWorker } from "./DbWorkerStart";
import type { WorkerDeps } from "./DbWorkerTypes";
import { dbWorkerNames } from "./DbWorkerStorage";
import { dbWorkerSqliteStorage } from "./DbWorkerSqliteStorage";
import { createSync } from "./sync/SyncEngine";
import { createRandomBytes } from "./Random";
import { openSqlDatabase } from "./SqlDatabase";
import { createSqliteDriver, loadSqliteEngine, type SqliteStorage } from "./SqliteDriver";
import { createStoreConsole } from "./StoreConsole";
import { systemTime } from "./SystemTime";
import type { DbWorkerOutput } from "./WorkerMessages";
import { createWorkerQueryRows } from "./WorkerQueryRows";

const scope = self as unknown as DedicatedWorkerGlobalScope;

// The engine's own OPFS storage needs a cross-origin-isolated page; the store uses the pool instead.
const ignoredWarnings = [
  "Ignoring inability to install OPFS sqlite3_vfs",
  "Ignoring inability to install 'opfs' sqlite3_vfs",
];
(globalThis as { sqlite3ApiConfig?: unknown }).sqlite3ApiConfig = {
  warn: (...args: unknown[]) => {
    const text = typeof args[0] === "string" ? args[0] : "";
    if (ignoredWarnings.some((prefix) => text.startsWith(prefix))) return;
    console.warn(...args);
  },
};
void loadSqliteEngine();

const storageFor = (workerName: string): SqliteStorage =>
  dbWorkerSqliteStorage(workerName === dbWorkerNames["desktop-file"] ? "desktop-file" : "opfs-pool");

const storeConsole = createStoreConsole();
const storage = storageFor(scope.name);

const deps: WorkerDeps = {
  console: storeConsole,
  openDatabase: ({ name, memory, encryptionKey }) =>
    openSqlDatabase(
      () => createSqliteDriver(name, { memory, storage, ...(encryptionKey ? { encryptionKey } : {}) }),
      storeConsole,
    ),
  createSync,
  createQueryRowsCache: createWorkerQueryRows,
  random: { next: Math.random },
  randomBytes: createRandomBytes(),
  time: systemTime,
};

const post = (message: DbWorkerOutput) => scope.postMessage(message);

const pump = createDbWorkerPump({
  post,
  init: (message) => initializeWorker(deps, post, message),
  handle: handleDbWorkerMessage,
});

scope.onmessage = (event) => pump(event.data);
