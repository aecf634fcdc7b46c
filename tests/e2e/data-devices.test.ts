/**
 * Two devices of one owner in headless Chromium, each a browser context of
 * its own with its own database, syncing through the test relay on
 * 127.0.0.1: device B restores device A's mnemonic, then recipes written on
 * either device reach the other's search index.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchAppBrowser } from "./appBrowser";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";
import { harnessCaller } from "./pageHarness";
import { serveFixturePage, type ServedPage } from "./pageServer";

let served: ServedPage;
let relay: TestRelay;
let browser: Browser;

beforeAll(async () => {
  [served, relay] = await Promise.all([
    serveFixturePage(path.resolve(import.meta.dirname, "data-devices")),
    startTestRelay(),
  ]);
  browser = await launchAppBrowser();
});

afterAll(async () => {
  await browser?.close();
  await served?.close();
  await relay?.stop();
});

interface Harness {
  owner(): Promise<{ id: string; mnemonic: string | null }>;
  createRecipe(title: string): string;
  rename(id: string, title: string): void;
  waitForRecipe(title: string): Promise<string>;
  titles(): string[];
  restore(mnemonic: string): void;
  errors(): unknown[];
}

const call = harnessCaller<Harness>();

/** A device whose relay settings point at the test relay, with a token the relay ignores. */
const openDevice = async (): Promise<{ context: BrowserContext; page: Page }> => {
  const context = await browser.newContext();
  await context.addInitScript((url) => {
    localStorage.setItem("morvel-relay-url", url);
    localStorage.setItem("morvel-relay-token", "e2e token");
  }, relay.url);
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  await page.goto(`${served.origin}/`);
  return { context, page };
};

describe("two devices of one owner", () => {
  it("B restores A's mnemonic, then a recipe created on A appears on B and a title edited on B appears on A", async () => {
    const a = await openDevice();
    const ownerA = await call(a.page, "owner");
    expect(ownerA.mnemonic?.split(" ")).toHaveLength(24);
    // Written before B exists: B must receive it when it joins.
    await call(a.page, "createRecipe", "Apple crumble");
    await call(a.page, "waitForRecipe", "Apple crumble");

    const b = await openDevice();
    const ownerB = await call(b.page, "owner");
    expect(ownerB.id).not.toBe(ownerA.id);
    const reloaded = b.page.waitForURL(`${served.origin}/`, { waitUntil: "load" });
    await call(b.page, "restore", ownerA.mnemonic!);
    await reloaded;
    await expect.poll(() => call(b.page, "owner").then((owner) => owner.id), { timeout: 30_000 }).toBe(ownerA.id);
    await call(b.page, "waitForRecipe", "Apple crumble");

    const started = Date.now();
    await call(a.page, "createRecipe", "Shakshuka");
    const id = await call(b.page, "waitForRecipe", "Shakshuka");
    const aToB = Date.now() - started;

    await call(b.page, "rename", id, "Green shakshuka");
    expect(await call(a.page, "waitForRecipe", "Green shakshuka")).toBe(id);
    const bToA = Date.now() - started - aToB;

    expect(await call(a.page, "titles")).toEqual(["Apple crumble", "Green shakshuka"]);
    await expect.poll(() => call(b.page, "titles")).toEqual(["Apple crumble", "Green shakshuka"]);
    // Only through the relay the settings name: the devices share nothing else.
    expect(relay.connectionCount()).toBe(2);
    expect(relay.traffic.received).toBeGreaterThan(0);
    expect(await call(a.page, "errors")).toEqual([]);
    expect(await call(b.page, "errors")).toEqual([]);
    console.log(`new recipe A to B in ${aToB} ms, title edit B to A in ${bToA} ms`);
    await a.context.close();
    await b.context.close();
  });
});
