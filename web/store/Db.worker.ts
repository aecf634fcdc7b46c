/// <reference lib="webworker" />
/**
 * The database worker: the one place the store's SQLite database lives. The
 * page holding the store's lock starts it; every page reaches it through the
 * worker messages.
 */
import { startDbWorker } from "./worker/DbWorkerMain";

startDbWorker(self as unknown as DedicatedWorkerGlobalScope);
