import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { chromium, type Browser } from "playwright-core";
import { build } from "vite";

const fixture = path.resolve(import.meta.dirname, "store-opfs");
let outDir = "";
let server: http.Server;
let origin = "";
let browser: Browser;

const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

beforeAll(async () => {
  outDir = fs.mkdtempSync(path.join(os.tmpdir(), "store-opfs-"));
  await build({
    configFile: false,
    root: fixture,
    logLevel: "error",
    build: { outDir, emptyOutDir: true, target: "es2022" },
    worker: { format: "es" },
  });
  server = http.createServer((request, response) => {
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
  origin = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
});

afterAll(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve));
  if (outDir) fs.rmSync(outDir, { recursive: true, force: true });
});

type Call = (request: { type: "write"; titles: string[] } | { type: "read" }) => Promise<unknown>;

it("keeps rows written by the worker across a page reload", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${origin}/index.html`);
  const call = (request: Parameters<Call>[0]) =>
    page.evaluate((r) => (window as unknown as { storeCall: Call }).storeCall(r), request);

  expect(await call({ type: "read" })).toMatchObject({ ok: true, rows: [] });
  expect(await call({ type: "write", titles: ["Soup", "Bread"] })).toMatchObject({
    ok: true,
    rows: [{ title: "Soup" }, { title: "Bread" }],
  });

  // The new page's worker must take the pool over from the old one.
  await page.reload();
  expect(await call({ type: "read" })).toMatchObject({ ok: true, rows: [{ title: "Soup" }, { title: "Bread" }] });

  // The file lives in the directory named after the store.
  const entries = await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const names: string[] = [];
    for await (const name of (root as unknown as { keys: () => AsyncIterable<string> }).keys()) names.push(name);
    return names;
  });
  expect(entries).toContain(".E2eStore");
  await context.close();
});
