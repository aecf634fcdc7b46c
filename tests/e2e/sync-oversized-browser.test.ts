/**
 * A relay that sends messages too large to take, in headless Chromium: a frame
 * of many changes over the limit and then one single change of 37.7 MB are
 * each refused unread and reported, nothing of them is stored, a valid change
 * after them is, and the page's thread does not block on them (its long tasks
 * are recorded from the start).
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchAppBrowser } from "./appBrowser";
import { harnessCaller } from "./pageHarness";
import { serveFixturePage, type ServedPage } from "./pageServer";
import { encryptChange } from "../../web/store/sync/changeEncryption";
import { createAppOwner, mnemonicToOwnerSecret } from "../../web/store/sync/ownerKeys";
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import { MessageType } from "../../web/store/sync/protocolTypes";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import type { Counter, Millis, NodeId } from "../../web/store/timestamps/timestamp";
import { createId } from "../../web/store/types/id";
import type { Mnemonic } from "../../web/store/types/ownerTypes";
import { createRandomBytes } from "../../web/store/types/random";
import { getOrThrow } from "../../web/store/types/result";
import type { RelayHandler } from "../relay/MemoryLink";
import { createRelayCore, type RelayPeer } from "../relay/RelayCore";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";

const call = harnessCaller<{
  owner(): Promise<{ id: string; mnemonic: string }>;
  titles(): string[];
  errors(): Array<{ type: string; length?: number }>;
  waitForRecipe(title: string): Promise<string>;
}>();

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const megabyte = 1_000_000;

let served: ServedPage;
let relay: TestRelay<RelayHandler>;
let browser: Browser;
const core = createRelayCore();
let peer: RelayPeer | null = null;

beforeAll(async () => {
  [served, relay] = await Promise.all([
    serveFixturePage(path.resolve(import.meta.dirname, "data-devices")),
    startTestRelay({
      handle: (bytes: Uint8Array, from: RelayPeer) => {
        peer = from;
        core.handle(bytes, from);
      },
      disconnect: (gone: RelayPeer) => core.disconnect(gone),
    }),
  ]);
  browser = await launchAppBrowser();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
  await relay?.stop();
});

describe("a relay that sends messages too large to take", () => {
  it("has each refused and reported, stores none of them, and blocks no task of the page", async () => {
    const context = await browser.newContext();
    await context.addInitScript((url) => {
      localStorage.setItem("morvel-relay-url", url);
      const tasks: number[] = [];
      (window as unknown as { longTasks: number[] }).longTasks = tasks;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) tasks.push(Math.round(entry.duration));
      }).observe({ type: "longtask", buffered: true });
    }, relay.url);
    const page = await context.newPage();
    await page.goto(`${served.origin}/`);
    const { id, mnemonic } = await call(page, "owner");
    await expect.poll(() => peer !== null, { timeout: 60_000 }).toBe(true);
    const started = await page.evaluate(() => (window as unknown as { longTasks: number[] }).longTasks.length);

    // Authentic changes of the page's owner, only far too large for one message.
    const owner = createAppOwner(getOrThrow(mnemonicToOwnerSecret(mnemonic as Mnemonic)));
    let stamped = 0;
    const sealed = (title: string, description = "") => {
      const timestamp = { millis: (Date.now() - 60_000 + stamped++) as Millis, counter: 0 as Counter, nodeId: "00000000000000de" as NodeId };
      const change = { table: "recipes", id: createId(randomBytes), values: { title, description }, isInsert: true, isDelete: null };
      return { timestamp, change: encryptChange(crypto, { timestamp, change: change as never }, owner.encryptionKey) };
    };
    const broadcast = (...changes: ReadonlyArray<ReturnType<typeof sealed>>) => {
      const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Broadcast, totalMaxSize: 100 * megabyte });
      for (const change of changes) builder.addMessage(change);
      return builder.unwrap();
    };
    const noise = (length: number) => Buffer.from(randomBytes.create(Math.floor((length * 3) / 4))).toString("base64");
    const many = broadcast(...Array.from({ length: 40 }, (_, i) => sealed(`Part ${i}`, noise(megabyte / 10))));
    const single = broadcast(sealed("One large change", noise(37.7 * megabyte)));
    expect(id).toBe(owner.id);
    expect(single.length).toBeGreaterThan(37.7 * megabyte);

    for (const message of [many, single, broadcast(sealed("Small and valid"))]) peer!.send(message);
    await call(page, "waitForRecipe", "Small and valid");
    await expect.poll(() => call(page, "errors").then((errors) => errors.length)).toBe(2);
    expect(await call(page, "errors")).toMatchObject([
      { type: "ProtocolInvalidDataError", length: many.length },
      { type: "ProtocolInvalidDataError", length: single.length },
    ]);
    expect(await call(page, "titles")).toEqual(["Small and valid"]);
    // The page has nothing to do with the bytes: before, one such change held its thread 12.8 s.
    const longTasks = await page.evaluate((from) => (window as unknown as { longTasks: number[] }).longTasks.slice(from), started);
    console.log(`page's long tasks while the relay's messages were handled: ${JSON.stringify(longTasks)} ms`);
    expect(Math.max(0, ...longTasks)).toBeLessThan(1000);
    await context.close();
  }, 300_000);
});
