// The script the probe runs in the page after every load: it reports the load,
// then either keeps a writer worker committing transactions (each commit
// reported as "probe://commit"; started again with the page's store,
// "probe://writer-restarted") or tries to open HTTP requests whose bodies it
// never reads ("probe://http-open" with how many opened and how many were
// refused), then reloads the page once.
import path from "node:path";
import { sqliteWasmBase64, workerBundle } from "../host/workerBundle";

const worker = () => workerBundle(path.join(import.meta.dirname, "worker.ts"));

export type PageTask =
  | { readonly kind: "write"; readonly size: number }
  /**
   * `startAfterMs` after the load, `count` requests tried to `url`, heads of those
   * opened awaited, bodies never read; the page reloads `holdMs` later.
   */
  | { readonly kind: "http"; readonly url: string; readonly count: number; readonly startAfterMs: number; readonly holdMs: number };

export const faultPageScript = async (task: PageTask): Promise<string> => `
(async () => {
  if (!window.__MORVEL__) return; // not our page (the error page, say)
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const task = ${JSON.stringify(task)};
  const loads = Number(sessionStorage.getItem("probe-loads") ?? "0") + 1;
  sessionStorage.setItem("probe-loads", String(loads));
  await emit("probe://loaded", { loads, at: Date.now() });
  try {
    if (task.kind === "write") {
      const wasm = Uint8Array.from(atob(${task.kind === "write" ? JSON.stringify(sqliteWasmBase64()) : '""'}), (c) => c.charCodeAt(0));
      const source = ${task.kind === "write" ? JSON.stringify(await worker()) : '""'};
      const PageWorker = window.Worker;
      // Made anew each time: blob addresses live in the network process and end with it.
      const startWriter = () => {
        const wasmUrl = URL.createObjectURL(new Blob([wasm], { type: "application/wasm" }));
        const worker = new PageWorker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })), { type: "module" });
        worker.onmessage = (e) => emit(e.data.error ? "probe://error" : "probe://commit", e.data);
        worker.onerror = (e) => emit("probe://error", { error: "worker failed: " + e.message });
        worker.postMessage({ wasmUrl, size: task.size });
        return worker;
      };
      let writer = startWriter();
      // When WebKit's network process ends, the window has the page's store start its
      // worker again in place; the writer here, a store of its own, does the same.
      window.Worker = class extends PageWorker {
        constructor(...args) {
          super(...args);
          writer.terminate();
          writer = startWriter();
          emit("probe://writer-restarted", { at: Date.now() });
        }
      };
      return;
    }
    if (loads > 1) {
      // After the reload: one call, as the page makes at start, then report.
      await emit("probe://reloaded", { loads });
      return;
    }
    // Time for the host to be measured at rest first.
    await new Promise((resolve) => setTimeout(resolve, task.startAfterMs));
    const heads = [];
    let refused = 0;
    let refusal = "";
    for (let i = 0; i < task.count; i++) {
      try {
        const rid = await __MORVEL__.invoke("plugin:http|fetch", {
          clientConfig: { method: "GET", url: task.url + "?n=" + i, headers: [], data: null },
        });
        heads.push(__MORVEL__.invoke("plugin:http|fetch_send", { rid }));
      } catch (error) {
        refused++;
        refusal ||= String(error);
      }
    }
    const answered = await Promise.all(heads);
    await emit("probe://http-open", { open: answered.length, refused, refusal });
    setTimeout(() => location.reload(), task.holdMs);
  } catch (error) {
    await emit("probe://error", { error: String(error) });
  }
})();
`;
