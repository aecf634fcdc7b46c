// Builds a fixture page with its workers and serves it on 127.0.0.1: pages
// of one origin, as the browser tests and benchmarks need them.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { build } from "vite";
import { builtOnce, runKey } from "./runCache";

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

export interface ServedPage {
  readonly origin: string;
  readonly close: () => Promise<void>;
}

const isFile = (file: string) => fs.existsSync(file) && fs.statSync(file).isFile();

/**
 * Serves a built folder, which it removes when closed unless it is `shared`
 * (see runCache.ts). A folder's address gives its page, as after a reload to
 * "/"; with `everyPathToIndex` any other address that is no file gives the
 * root page, as history routing needs.
 */
export async function serveBuiltFolder(outDir: string, everyPathToIndex = false, shared = false): Promise<ServedPage> {
  const server = http.createServer((request, response) => {
    const wanted = path.join(outDir, new URL(request.url ?? "/", "http://x").pathname);
    const inside = wanted.startsWith(outDir);
    const file = !inside
      ? undefined
      : isFile(wanted)
        ? wanted
        : isFile(path.join(wanted, "index.html"))
          ? path.join(wanted, "index.html")
          : everyPathToIndex
            ? path.join(outDir, "index.html")
            : undefined;
    if (!file) {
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
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      if (!shared) fs.rmSync(outDir, { recursive: true, force: true });
    },
  };
}

export async function serveFixturePage(fixtureDir: string): Promise<ServedPage> {
  const { folder, shared } = await builtOnce(`fixture-${runKey(fixtureDir)}`, (outDir) =>
    build({
      configFile: false,
      root: fixtureDir,
      logLevel: "error",
      build: { outDir, emptyOutDir: true, target: "es2022" },
      worker: { format: "es" },
    }).then(() => undefined),
  );
  return serveBuiltFolder(folder, false, shared);
}
