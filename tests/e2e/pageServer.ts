// Builds a fixture page with its workers and serves it on 127.0.0.1: pages
// of one origin, as the browser tests and benchmarks need them.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { build } from "vite";

const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

export interface ServedPage {
  readonly origin: string;
  readonly close: () => Promise<void>;
}

export async function serveFixturePage(fixtureDir: string): Promise<ServedPage> {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), `${path.basename(fixtureDir)}-`));
  await build({
    configFile: false,
    root: fixtureDir,
    logLevel: "error",
    build: { outDir, emptyOutDir: true, target: "es2022" },
    worker: { format: "es" },
  });
  const server = http.createServer((request, response) => {
    let file = path.join(outDir, new URL(request.url ?? "/", "http://x").pathname);
    // A folder's address gives its page, as after a reload to "/".
    if (file.startsWith(outDir) && fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!file.startsWith(outDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  return {
    origin: `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`,
    close: async () => {
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(outDir, { recursive: true, force: true });
    },
  };
}
