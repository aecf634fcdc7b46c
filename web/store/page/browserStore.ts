/**
 * The store's platform services in a web page: the shared database worker
 * over Web Locks and a BroadcastChannel, the strong random source, reloads
 * and the machine's time.
 */
import { createId } from "../types/id";
import { createLocksFallback } from "./lockFallback";
import { createRandomBytes } from "../types/random";
import { createInertDbWorker, createSharedDbWorker, type DbWorkerHandle } from "./sharedDbWorker";
import { createStoreConsole } from "../types/storeConsole";
import type { BrowserDeps } from "./storeInstanceTypes";
import { systemTime } from "../types/systemTime";
import type { DbWorkerStorage } from "../worker/dbWorkerStorage";
import type { DbWorkerInput, DbWorkerOutput } from "../worker/workerMessages";



const startDbWorker = (storage: DbWorkerStorage): Worker =>
  // Spelled out twice so the bundler sees each worker construction whole.
  storage === "desktop-file"
    ? new Worker(new URL("../db.worker.ts", import.meta.url), { type: "module", name: "darvo-db-desktop-file" })
    : new Worker(new URL("../db.worker.ts", import.meta.url), { type: "module", name: "darvo-db-opfs-pool" });

const createBrowserDbWorker = (
  databaseName: string,
  storage: DbWorkerStorage = "opfs-pool",
): DbWorkerHandle<DbWorkerInput, DbWorkerOutput> => {
  if (typeof document === "undefined") return createInertDbWorker();
  const randomBytes = createRandomBytes();
  return createSharedDbWorker<DbWorkerInput, DbWorkerOutput>(databaseName, {
    // Normally installed at start; a page without Web Locks then owns a worker of its own.
    locks: navigator.locks ?? createLocksFallback(),
    createChannel: (name) => new BroadcastChannel(name),
    createWorker: () => startDbWorker(storage),
    onPageLeave: (listener) => globalThis.addEventListener("pagehide", listener),
    createWorkerId: () => createId(randomBytes),
  });
};

export const createBrowserDeps = (options: { readonly storage?: DbWorkerStorage } = {}): BrowserDeps => ({
  console: createStoreConsole(),
  createDbWorker: (name) => createBrowserDbWorker(name, options.storage),
  randomBytes: createRandomBytes(),
  reloadApp: (url) => {
    if (typeof document !== "undefined") globalThis.location.replace(url);
  },
  time: systemTime,
});
