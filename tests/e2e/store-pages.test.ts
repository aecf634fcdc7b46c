/**
 * Two pages of one origin sharing the store's one database worker in
 * headless Chromium: the page holding the lock runs the worker, the other
 * reaches it over the channel, and a reload of the owner hands it over.
 */
import { execFile } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchAppBrowser } from "./appBrowser";
import { harnessCaller } from "./pageHarness";
import { serveFixturePage, type ServedPage } from "./pageServer";

const run = promisify(execFile);
let served: ServedPage;
let origin = "";
let browser: Browser;

beforeAll(async () => {
  served = await serveFixturePage(path.resolve(import.meta.dirname, "store-pages"));
  origin = served.origin;
  browser = await launchAppBrowser();
});

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

interface Harness {
  firstLoad(): Promise<string[]>;
  owner(): Promise<string>;
  insert(title: string): boolean;
  titles(): string[];
  waitForTitle(title: string): Promise<string[]>;
  freshLoad(title: string): Promise<string[]>;
  exportDatabase(): Promise<number[]>;
  changes(): number;
  errors(): unknown[];
}

const call = harnessCaller<Harness>();

const open = async (context: Awaited<ReturnType<Browser["newContext"]>>, query = "") => {
  const page = await context.newPage();
  await page.goto(`${origin}/index.html${query}`);
  return page;
};

/** Workers this page itself started; the database worker lives in exactly one page. */
const dbWorkers = (page: Page) => page.workers().filter((worker) => worker.url().includes("worker"));

describe("one database worker for two pages", () => {
  it("serves both pages, keeps a waiting page's messages in order and shows one page's rows in the other", async () => {
    const context = await browser.newContext();
    const first = await open(context, "?write=apple");
    expect(await call(first, "firstLoad")).toEqual(["apple"]);
    // Written and loaded before the owner announced itself: the write still comes first.
    const second = await open(context, "?write=banana");
    expect(await call(second, "firstLoad")).toEqual(["apple", "banana"]);

    expect(dbWorkers(first)).toHaveLength(1);
    expect(dbWorkers(second)).toHaveLength(0);
    expect(await call(second, "owner")).toBe(await call(first, "owner"));

    expect(await call(second, "insert", "cherry")).toBe(true);
    expect(await call(first, "waitForTitle", "cherry")).toEqual(["apple", "banana", "cherry"]);
    expect(await call(first, "insert", "date")).toBe(true);
    expect(await call(second, "waitForTitle", "date")).toEqual(["apple", "banana", "cherry", "date"]);
    expect(await call(first, "errors")).toEqual([]);
    expect(await call(second, "errors")).toEqual([]);
    await context.close();
  });

  it("hands the worker over when the owning page reloads, and both pages keep getting answers", async () => {
    const context = await browser.newContext();
    const first = await open(context, "?write=one");
    expect(await call(first, "firstLoad")).toEqual(["one"]);
    const second = await open(context);
    expect(await call(second, "firstLoad")).toEqual(["one"]);
    const owner = await call(second, "owner");

    const started = Date.now();
    // The same page loads anew (without writing its first row again).
    await first.goto(`${origin}/index.html`);
    // The reloaded page waits for the new owner; its first answers prove the handover.
    expect(await call(first, "firstLoad")).toEqual(["one"]);
    const handover = Date.now() - started;
    expect(dbWorkers(second)).toHaveLength(1);
    expect(dbWorkers(first)).toHaveLength(0);
    expect(await call(first, "owner")).toBe(owner);

    expect(await call(second, "freshLoad", "one")).toEqual(["one"]);
    expect(await call(first, "insert", "two")).toBe(true);
    expect(await call(second, "waitForTitle", "two")).toEqual(["one", "two"]);
    expect(await call(second, "insert", "three")).toBe(true);
    expect(await call(first, "waitForTitle", "three")).toEqual(["one", "three", "two"]);
    console.log(`worker handed over and answering after ${handover} ms`);

    // The exported image is a whole database that any SQLite opens.
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "store-export-")), "darvo1.db");
    fs.writeFileSync(file, Uint8Array.from(await call(second, "exportDatabase")));
    const { stdout } = await run("sqlite3", [file, 'select "title" from "note" order by "title";']);
    expect(stdout.trim().split("\n")).toEqual(["one", "three", "two"]);
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
    await context.close();
  });
});
