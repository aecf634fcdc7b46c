// Builds the application page with the project's own build settings and
// serves it on 127.0.0.1 the way a web server for its history routing must:
// any path that is no file gives index.html.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { build } from "vite";
import { serveBuiltFolder, type ServedPage } from "./pageServer";

const ROOT = path.resolve(import.meta.dirname, "../..");

/** Serves the application page, or a test page built like it (the page imports the application's entry). */
export async function serveAppPage(pageDir = path.join(ROOT, "web")): Promise<ServedPage> {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-app-"));
  await build({
    configFile: path.join(ROOT, "vite.config.ts"),
    root: pageDir,
    logLevel: "error",
    build: { outDir, emptyOutDir: true },
  });
  return serveBuiltFolder(outDir, true);
}
