// Builds the script that the probe runs in the page: it starts the worker from
// a bundle (the page's own files hold no test code) and reports what the
// worker answers, and what the endpoint says to requests it must refuse.
import path from "node:path";
import { buildProbeWithPage } from "../host/pageProbe";
import { sqliteWasmBase64, workerBundle } from "../host/workerBundle";
import type { Task } from "./worker";

const worker = () => workerBundle(path.join(import.meta.dirname, "worker.ts"));

/**
 * A probe serving a page without the application, so the script's worker is
 * the only one on the store's file.
 */
export const buildDbFileProbe = (): Promise<string> =>
  buildProbeWithPage(path.join(import.meta.dirname, "page"), "services-dbfile");

/** The script emits "probe://dbfile" with the worker's answer, and "probe://refusals". */
export const dbFilePageScript = async (task: Task): Promise<string> => `
(async () => {
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  try {
    const wasm = Uint8Array.from(atob(${JSON.stringify(sqliteWasmBase64())}), (c) => c.charCodeAt(0));
    const wasmUrl = URL.createObjectURL(new Blob([wasm], { type: "application/wasm" }));
    const source = ${JSON.stringify(await worker())};
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })), { type: "module" });
    const answer = await new Promise((resolve) => {
      worker.onmessage = (e) => resolve(e.data);
      worker.onerror = (e) => resolve({ ok: false, error: "worker failed: " + e.message });
      worker.postMessage({ task: ${JSON.stringify(task)}, wasmUrl, storage: "desktop-file" });
    });
    await emit("probe://dbfile", answer);

    // Our origin without the request header, and a sandboxed frame of another
    // origin asking to truncate the database file: neither may get through.
    const bare = new XMLHttpRequest();
    bare.open("POST", "morvel-app://localhost/db/Darvo/darvo1.db?op=size", false);
    try { bare.send(); } catch {}
    const frameStatus = await new Promise((resolve) => {
      const frame = document.createElement("iframe");
      frame.sandbox = "allow-scripts";
      frame.srcdoc = "<script>const x = new XMLHttpRequest();" +
        "x.onloadend = () => parent.postMessage({ status: x.status, body: x.responseText }, '*');" +
        "x.open('POST', 'morvel-app://localhost/db/Darvo/darvo1.db?op=write');" +
        "x.setRequestHeader('X-Morvel-Db', '1'); x.send(new Uint8Array([2,0,0,0,0,0,0,0,0,0,0,0,0]));<\\/script>";
      addEventListener("message", (e) => resolve(e.data), { once: true });
      setTimeout(() => resolve({ status: "no answer" }), 5000);
      document.body.append(frame);
    });
    await emit("probe://refusals", { withoutHeader: bare.status, otherOrigin: frameStatus });
  } catch (error) {
    await emit("probe://dbfile", { ok: false, error: String(error) });
  }
})();
`;
