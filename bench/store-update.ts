/**
 * The time from an `update` of one cell to the patched rows of a subscribed
 * query over 1,000 rows, through the shared database worker in headless
 * Chromium (origin-private pool), after a warm-up.
 * Run: npx tsx bench/store-update.ts
 */
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { build } from "vite";

const fixture = path.resolve(import.meta.dirname, "store-update");
const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "store-update-"));
const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

await build({
  configFile: false,
  root: fixture,
  logLevel: "error",
  build: { outDir, emptyOutDir: true, target: "es2022" },
  worker: { format: "es" },
});
const server = http.createServer((request, response) => {
  const file = path.join(outDir, new URL(request.url ?? "/", "http://x").pathname);
  if (!file.startsWith(outDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
  fs.createReadStream(file).pipe(response);
});
await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
const address = server.address();
const port = typeof address === "object" && address ? address.port : 0;

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/index.html`);
  const result = await page.evaluate(() =>
    (window as unknown as { benchUpdate: (rows: number, warmUp: number, samples: number) => Promise<{ median: number; p90: number; rows: number }> }).benchUpdate(1000, 20, 101),
  );
  console.log(
    `Chromium, origin-private pool: update of one cell to patched rows over ${result.rows} rows: ` +
      `median ${result.median.toFixed(2)} ms, p90 ${result.p90.toFixed(2)} ms (aim: under 30 ms)`,
  );
} finally {
  await browser.close();
  server.close();
  fs.rmSync(outDir, { recursive: true, force: true });
}
