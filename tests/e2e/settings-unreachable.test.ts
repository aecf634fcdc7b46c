/**
 * Settings while the relay is stopped: a change made meanwhile waits for it,
 * and after two minutes the sync card says the relay cannot be reached, for
 * how long, and that the change is kept on this device; once the relay is
 * back and has the change, the line goes. The page is built with a movable
 * clock: the store worker's clock is moved on a few seconds at a time, so two
 * minutes pass in seconds (reconnecting still waits in real time).
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext } from "playwright-core";
import { accessibilityFindings } from "./accessibility";
import { launchAppProfile, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { KitchenRecipe } from "./kitchen-app/page";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { screenshot } from "./screenshots";
import { idToIdBytes } from "../../web/store/types/id";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";

const call = harnessCaller<{
  createRecipe(recipe: KitchenRecipe): Promise<string>;
  moveStoreClockOn(millis: number): Promise<void>;
  owner(): Promise<{ id: string }>;
}>();
const unreachable = "The relay cannot be reached";
// How far the store worker's clock moves at a time.
const step = 5_000;

let served: ServedPage;
let relay: TestRelay;
let context: BrowserContext | undefined;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-unreachable-"));

beforeAll(async () => {
  [served, relay] = await Promise.all([
    serveAppPage(path.join(import.meta.dirname, "kitchen-app"), { movableClock: true }),
    startTestRelay(),
  ]);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  await relay?.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

describe("a relay that is stopped while a change waits for it", () => {
  it("is named in the sync card after two minutes, with the time since, until it is back and has the change", async () => {
    const pageErrors: string[] = [];
    context = await launchAppProfile(path.join(work, "profile"), { viewport: { width: 1200, height: 800 } });
    await context.addInitScript((url) => localStorage.setItem("morvel-relay-url", url), relay.url);
    const page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/settings`);
    await page.getByRole("heading", { name: "Sync Devices" }).waitFor();
    await expect.poll(() => relay.connectionCount(), { timeout: 60_000 }).toBe(1);

    await relay.stop();
    const written = Date.now();
    let movedOn = 0;
    const id = await call(page, "createRecipe", { title: "Made while the relay was away", method: "", lines: [] });
    const line = page.getByRole("status").filter({ hasText: unreachable });
    // Moved on until the line shows, checked after each move: no sooner than two minutes of
    // the worker's time after the write.
    while ((await line.count()) === 0 && movedOn < 180_000) {
      await call(page, "moveStoreClockOn", step);
      movedOn += step;
    }
    expect(await line.count()).toBe(1);
    const waited = Date.now() - written + movedOn;
    expect(waited).toBeGreaterThanOrEqual(120_000);
    expect(waited).toBeLessThan(120_000 + step + 30_000);
    expect(await line.textContent()).toMatch(/^The relay cannot be reached, for [23] minutes now\. Your changes are kept on this device and sync once it answers\.$/);
    expect(await page.getByText("changes not yet confirmed by the relay").count()).toBe(0);
    await screenshot(page, "sync-unreachable-1200.png");
    expect(await accessibilityFindings(page)).toEqual([]);
    await page.setViewportSize({ width: 390, height: 844 });
    await line.scrollIntoViewIfNeeded();
    await screenshot(page, "sync-unreachable-390.png");

    // Back: the connection opens again (in real time), the next probe's exchange hands it the
    // change, and the line goes.
    await relay.restart();
    await expect.poll(() => relay.connectionCount(), { timeout: 90_000 }).toBe(1);
    const owner = await call(page, "owner");
    for (let moved = 0; (await line.count()) > 0 && moved < 120_000; moved += step) await call(page, "moveStoreClockOn", step);
    await line.waitFor({ state: "detached", timeout: 60_000 });
    expect(relay.core.storage.getSize(idToIdBytes(owner.id as never))).toBeGreaterThan(0);
    expect(id).toBeTruthy();
    expect(pageErrors).toEqual([]);
  }, 600_000);
});
