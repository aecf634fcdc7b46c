/**
 * Settings with a relay that accepts the socket and answers, but drops every
 * change written to it: after the engine's two minutes the sync card says so,
 * and the line goes once the relay keeps what it is sent. The page is built
 * with a movable clock: the store worker's clock is moved on a few seconds at
 * a time (less than a probe's interval, so the relay answers every probe as it
 * would in real time), and two minutes pass in seconds.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { accessibilityFindings } from "./accessibility";
import { launchAppProfile, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { KitchenRecipe } from "./kitchen-app/page";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { createRelayCore, type RelayPeer } from "../relay/RelayCore";
import type { RelayHandler } from "../relay/MemoryLink";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";
import { relayWatchLimits } from "../../web/store/sync/relayWatch";

const call = harnessCaller<{ createRecipe(recipe: KitchenRecipe): Promise<string>; moveStoreClockOn(millis: number): Promise<void> }>();
const unconfirmed = "changes not yet confirmed by the relay";
// How far the store worker's clock moves at a time: well under the relay's silence limit.
const step = 5_000;
// Screenshots to look at go to MORVEL_SCREENSHOTS when that is set.
const screenshot = async (page: Page, name: string) => {
  const folder = process.env["MORVEL_SCREENSHOTS"];
  if (folder) await page.screenshot({ path: path.join(folder, name) });
};

let served: ServedPage;
let relay: TestRelay<RelayHandler>;
let context: BrowserContext | undefined;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-unconfirmed-"));
// The test relay, until the test lets it keep what it is sent.
const core = createRelayCore();
let dropsWrites = true;
let kept = 0;

beforeAll(async () => {
  [served, relay] = await Promise.all([
    serveAppPage(path.join(import.meta.dirname, "kitchen-app"), { movableClock: true }),
    startTestRelay({
      handle: (bytes: Uint8Array, from: RelayPeer) => {
        const changes = decodeProtocolMessage(bytes).messages.length;
        if (dropsWrites && changes > 0) return;
        kept += changes;
        core.handle(bytes, from);
      },
      disconnect: (peer: RelayPeer) => core.disconnect(peer),
    }),
  ]);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  await relay?.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

describe("a relay that drops every write", () => {
  it("is named in the sync card after two minutes connected, until it keeps what it is sent", async () => {
    const pageErrors: string[] = [];
    context = await launchAppProfile(path.join(work, "profile"), { viewport: { width: 1200, height: 800 } });
    await context.addInitScript((url) => localStorage.setItem("morvel-relay-url", url), relay.url);
    const page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/settings`);
    await page.getByRole("heading", { name: "Sync Devices" }).waitFor();
    await expect.poll(() => relay.connectionCount(), { timeout: 60_000 }).toBe(1);

    const written = Date.now();
    let movedOn = 0;
    await call(page, "createRecipe", { title: "Never confirmed", method: "", lines: [] });
    const line = page.getByRole("status").filter({ hasText: unconfirmed });
    // Moved on until the line shows, checked after each move: it shows no sooner than two
    // minutes of the worker's time after the write.
    while ((await line.count()) === 0 && movedOn < relayWatchLimits.unconfirmedLimit + 180_000) {
      await call(page, "moveStoreClockOn", step);
      movedOn += step;
    }
    expect(await line.count()).toBe(1);
    expect(Date.now() - written + movedOn).toBeGreaterThanOrEqual(relayWatchLimits.unconfirmedLimit);
    expect(await page.getByText(unconfirmed).count()).toBe(1);
    await screenshot(page, "sync-unconfirmed-1200.png");
    expect(await accessibilityFindings(page)).toEqual([]);
    await page.setViewportSize({ width: 390, height: 844 });
    await line.scrollIntoViewIfNeeded();
    await screenshot(page, "sync-unconfirmed-390.png");

    // The relay keeps writes again: the next probe's exchange hands it the change, and the line goes.
    dropsWrites = false;
    for (let moved = 0; (await line.count()) > 0 && moved < 120_000; moved += step) await call(page, "moveStoreClockOn", step);
    // The exchange itself goes over the socket in real time.
    await line.waitFor({ state: "detached", timeout: 120_000 });
    expect(kept).toBeGreaterThan(0);
    expect(pageErrors).toEqual([]);
  }, 600_000);
});
