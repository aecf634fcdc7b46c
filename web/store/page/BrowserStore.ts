/**
 * The store's platform services in a web page: the shared database worker
 * over Web Locks and a BroadcastChannel, the strong random source, reloads
 * and the machine's time.
 */
import { createId } from "../types/Id";
import { createLocksFallback } from "./LockFallback";
import { createRandomBytes } from "../types/Random";
import { createInertDbWorker, createSharedDbWorker, type DbWorkerHandle } from "./SharedDbWorker";
import { createStoreConsole } from "../types/StoreConsole";
import type { BrowserDeps } from "./StoreInstanceTypes";
import { systemTime } from "../types/SystemTime";
import type { DbWorkerStorage } from "../worker/DbWorkerStorage";
import type { DbWorkerInput, DbWorkerOutput } from "../worker/WorkerMessages";



const startDbWorker = (storage: DbWorkerStorage): Worker =>
  // Spelled out twice so the bundler sees each worker construction whole.
  storage === "desktop-file"
    ? new Worker(new URL("../Db.worker.ts", import.meta.url), { type: "module", name: "darvo-db-desktop-file" })
    : new Worker(new URL("../Db.worker.ts", import.meta.url), { type: "module", name: "darvo-db-opfs-pool" });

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
