// The same worker in a browser, over the pool of origin-private files.
import type { Task } from "../worker";

const run = (task: Task): Promise<unknown> =>
  new Promise((resolve) => {
    const worker = new Worker(new URL("../worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event) => {
      resolve(event.data);
      worker.terminate();
    };
    worker.postMessage({ task, storage: "opfs-pool" });
  });

(window as unknown as { runTask: typeof run }).runTask = run;
