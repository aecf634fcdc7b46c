/**
 * The database worker's start: the platform services it runs on, wired to its
 * message pump. `handle` is the handlers' entry, given only to watch them.
 */
import { createDbWorkerPump } from "./dbWorkerPump";
import { handleDbWorkerMessage } from "./dbWorkerHandlers";
import { initializeWorker } from "./dbWorkerStart";
import type { InitializedWorker, WorkerDeps } from "./dbWorkerTypes";
import { dbWorkerNames } from "./dbWorkerStorage";
import { dbWorkerSqliteStorage } from "./dbWorkerSqliteStorage";
import { createSync } from "../sync/syncEngine";
import { createRandomBytes } from "../types/random";
import { openSqlDatabase } from "../sql/sqlDatabase";
import { createSqliteDriver, loadSqliteEngine, type SqliteStorage } from "../sql/sqliteDriver";
import { createStoreConsole } from "../types/storeConsole";
import { systemTime } from "../types/systemTime";
import type { DbWorkerInput, DbWorkerOutput } from "./workerMessages";
import { createWorkerQueryRows } from "./workerQueryRows";
import { createMovableClock } from "./movableClock";
import { defaultSyncTimers } from "../sync/relayWatch";

// The engine's own OPFS storage needs a cross-origin-isolated page; the store uses the pool instead.
const ignoredWarnings = [
  "Ignoring inability to install OPFS sqlite3_vfs",
  "Ignoring inability to install 'opfs' sqlite3_vfs",
];

/** True only in builds the tests make; the shipped build defines it false and drops what it guards. */
declare const __MORVEL_TEST_CLOCK__: boolean;

const storageFor = (workerName: string): SqliteStorage =>
  dbWorkerSqliteStorage(workerName === dbWorkerNames["desktop-file"] ? "desktop-file" : "opfs-pool");

export const startDbWorker = (
  scope: DedicatedWorkerGlobalScope,
  handle: (worker: InitializedWorker, message: DbWorkerInput) => void = handleDbWorkerMessage,
): void => {
  (globalThis as { sqlite3ApiConfig?: unknown }).sqlite3ApiConfig = {
    warn: (...args: unknown[]) => {
      const text = typeof args[0] === "string" ? args[0] : "";
      if (ignoredWarnings.some((prefix) => text.startsWith(prefix))) return;
      console.warn(...args);
    },
  };
  void loadSqliteEngine();

  const storeConsole = createStoreConsole();
  const storage = storageFor(scope.name);

  // A test build's harness moves the worker's clock on through this channel and is told when
  // the timers due by then have run.
  const clock = typeof __MORVEL_TEST_CLOCK__ !== "undefined" && __MORVEL_TEST_CLOCK__ ? createMovableClock(systemTime, defaultSyncTimers) : null;
  if (clock) {
    const channel = new BroadcastChannel("morvel-test-clock");
    channel.onmessage = (event: MessageEvent<{ readonly moveOn: number }>) => {
      clock.moveOn(event.data.moveOn);
      channel.postMessage({ movedOn: event.data.moveOn });
    };
  }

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
    time: clock?.time ?? systemTime,
    timers: clock?.timers ?? defaultSyncTimers,
  };

  const post = (message: DbWorkerOutput) => scope.postMessage(message);
  const pump = createDbWorkerPump({
    post,
    init: (message) => initializeWorker(deps, post, message),
    handle,
  });
  scope.onmessage = (event) => pump(event.data);
};
