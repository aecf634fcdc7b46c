import path from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchAppBrowser } from "./appBrowser";
import { serveFixturePage, type ServedPage } from "./pageServer";

const fixture = path.resolve(import.meta.dirname, "store-opfs");
let served: ServedPage;
let origin = "";
let browser: Browser;

beforeAll(async () => {
  served = await serveFixturePage(fixture);
  origin = served.origin;
  browser = await launchAppBrowser();
});

afterAll(async () => {
  await browser?.close();
  await served?.close();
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
