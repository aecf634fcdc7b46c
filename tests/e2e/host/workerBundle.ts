// What a probe script needs to start a database worker in the page: the worker
// bundled into one module text (the page's own files hold no test code), and the
// engine's WebAssembly as base64.
import { readFileSync } from "node:fs";
import path from "node:path";
import { build } from "esbuild";
import { ROOT } from "./harness";

const bundles = new Map<string, Promise<string>>();

/** The module at `entry`, bundled once per run. */
export const workerBundle = (entry: string): Promise<string> => {
  let bundle = bundles.get(entry);
  if (!bundle) {
    bundle = build({
      entryPoints: [entry],
      bundle: true,
      format: "esm",
      platform: "browser",
      target: "es2022",
      write: false,
      logLevel: "silent",
    }).then((result) => result.outputFiles[0]!.text);
    bundles.set(entry, bundle);
  }
  return bundle;
};

export const sqliteWasmBase64 = (): string =>
  readFileSync(path.join(ROOT, "node_modules/@sqlite.org/sqlite-wasm/dist/sqlite3.wasm")).toString("base64");
