// Builds the application page with the project's own build settings and
// serves it on 127.0.0.1 the way a web server for its history routing must:
// any path that is no file gives index.html.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { build } from "vite";
import type { ServedPage } from "./pageServer";

const ROOT = path.resolve(import.meta.dirname, "../..");
const types: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

/** Serves the application page, or a test page built like it (the page imports the application's entry). */
export async function serveAppPage(pageDir = path.join(ROOT, "web")): Promise<ServedPage> {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-app-"));
  await build({
    configFile: path.join(ROOT, "vite.config.ts"),
    root: pageDir,
    logLevel: "error",
    build: { outDir, emptyOutDir: true },
  });
  const server = http.createServer((request, response) => {
    const wanted = path.join(outDir, new URL(request.url ?? "/", "http://x").pathname);
    const isFile = wanted.startsWith(outDir) && fs.existsSync(wanted) && fs.statSync(wanted).isFile();
    const file = isFile ? wanted : path.join(outDir, "index.html");
    response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  return {
    origin: `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`,
    close: async () => {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(outDir, { recursive: true, force: true });
    },
  };
}
