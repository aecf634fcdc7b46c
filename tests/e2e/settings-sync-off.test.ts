/**
 * A fresh profile in headless Chromium with no relay address built in: the
 * page opens no WebSocket and looks up no name (Chromium's own network log
 * is read, so the worker's sockets count too), and Settings says sync is
 * off. Once an address is set, the page connects to it.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchAppProfile, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { ServedPage } from "./pageServer";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";
import { waitFor } from "../relay/TestDevice";

let served: ServedPage;
let relay: TestRelay;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-sync-off-"));

beforeAll(async () => {
  delete process.env["VITE_MORVEL_RELAY_URL"];
  [served, relay] = await Promise.all([serveAppPage(path.join(import.meta.dirname, "kitchen-app")), startTestRelay()]);
}, 300_000);

afterAll(async () => {
  await served?.close();
  await relay?.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

interface NetLog {
  readonly constants: { readonly logEventTypes: Record<string, number> };
  readonly events: ReadonlyArray<{ readonly type: number; readonly params?: Record<string, unknown> }>;
}

/** The names looked up and the WebSocket events of a network log Chromium wrote. */
const readNetLog = (file: string) => {
  const log = JSON.parse(fs.readFileSync(file, "utf8")) as NetLog;
  const names = new Map(Object.entries(log.constants.logEventTypes).map(([name, id]) => [id, name]));
  const lookups = new Set<string>();
  const sockets: string[] = [];
  for (const event of log.events) {
    const name = names.get(event.type) ?? "";
    if (name.startsWith("HOST_RESOLVER") && typeof event.params?.["host"] === "string") lookups.add(event.params["host"]);
    if (name.includes("WEBSOCKET") || name.includes("WEB_SOCKET")) sockets.push(name);
  }
  return { lookups: [...lookups], sockets };
};

/** Chromium's own services, which the browser looks up by itself whatever the page does. */
const browsersOwn = /(^|\.)(google\.com|googleapis\.com|gstatic\.com)$/;
const hostOf = (host: string) => {
  try {
    return new URL(host).hostname;
  } catch {
    return host;
  }
};

const syncOff = "Sync is off: set a relay address to sync between devices";

describe("a fresh profile", () => {
  it("opens no WebSocket and looks up no name until a relay address is set, and Settings says sync is off", async () => {
    const profile = path.join(work, "profile");
    const netLog = path.join(work, "net-log.json");
    const pageErrors: string[] = [];
    let context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 }, args: [`--log-net-log=${netLog}`] });
    let page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/settings`);
    await page.getByText(syncOff).waitFor();
    // The worker has started and registered its owner: any socket it would open, it has asked for.
    await page.getByRole("button", { name: "Show My Sync Code" }).click();
    await expect.poll(() => page.getByRole("textbox", { name: "Sync link" }).inputValue(), { timeout: 30_000 }).toMatch(/#mnemonic=/);
    await page.goto(`${served.origin}/recipes`);
    await page.goto(`${served.origin}/settings`);
    await page.getByText(syncOff).waitFor();
    await context.close();

    const { lookups, sockets } = readNetLog(netLog);
    expect(sockets).toEqual([]);
    const pageLookups = lookups.map(hostOf).filter((host) => !browsersOwn.test(host));
    expect(pageLookups.filter((host) => host !== "127.0.0.1")).toEqual([]);
    expect(relay.connectionCount()).toBe(0);

    // With an address the same profile connects.
    context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 } });
    page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/settings`);
    await page.getByLabel("Relay URL").fill(relay.url);
    await page.getByRole("button", { name: "Save & Reconnect" }).click();
    await waitFor(() => relay.connectionCount() === 1, 30_000, "the page's connection to the relay");
    await page.getByRole("heading", { name: "Settings" }).waitFor();
    expect(await page.getByText(syncOff).count()).toBe(0);
    await context.close();
    expect(pageErrors).toEqual([]);
  }, 120_000);
});
