/**
 * Settings in the desktop window under Xvfb while the test relay is stopped: a
 * change made meanwhile waits, and after two minutes of the store worker's
 * time (moved on a few seconds at a time) the sync card says the relay cannot
 * be reached, for how long, and that the change is kept on this device. Once
 * the relay is back and has the change, the line goes. Screenshot of the
 * window in MORVEL_SCREENSHOTS when that is set.
 */
import { writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { findWindow, launch, shot, startDisplay, until, type Display, type Running } from "./host/harness";
import { startPageDriver, type PageDriver } from "./host/pageDriver";
import { buildProbeWithPage } from "./host/pageProbe";
import { idToIdBytes, type Id } from "../../web/store/types/id";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";

let relay: TestRelay;
let driver: PageDriver;
let probe = "";
let display: Display;
let program: Running | undefined;
const step = 5_000;
const unreachable = "The relay cannot be reached";

beforeAll(async () => {
  [relay, driver] = await Promise.all([startTestRelay(), startPageDriver()]);
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "kitchen-app"), "kitchen-app", true, false, { movableClock: true });
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await program?.stop();
  await display?.stop();
  await driver?.stop();
  await relay?.stop();
});

test("with the relay stopped, the sync card says after two minutes that it cannot be reached and the change is kept, until it is back", async () => {
  const script = path.join(display.home, "settings.js");
  writeFileSync(script, driver.script("settings", { localStorage: { "morvel-relay-url": relay.url } }));
  program = launch(display, probe, ["--script", script]);
  const page = await driver.page("settings");
  await page.run(`location.hash = "#/settings"; await d.find(() => document.querySelector('[data-slot="settings-page"]'), 60000); return true;`);
  await until(async () => relay.connectionCount() === 1, 60_000);
  const owner = await page.run<{ id: string }>(`return await harness.owner();`);

  await relay.stop();
  const written = Date.now();
  await page.run(`return await harness.createRecipe({ title: "Made while the relay was away", method: "", lines: [] });`);
  const shows = `return [...document.querySelectorAll('[role="status"]')].find((el) => el.textContent.startsWith(${JSON.stringify(unreachable)}))?.textContent ?? null;`;
  let movedOn = 0;
  let line: string | null = null;
  while (line === null && movedOn < 180_000) {
    line = await page.run<string | null>(`await harness.moveStoreClockOn(${step}); ${shows}`);
    movedOn += step;
  }
  const waited = Date.now() - written + movedOn;
  expect(waited).toBeGreaterThanOrEqual(120_000);
  expect(line).toMatch(/^The relay cannot be reached, for [23] minutes now\. Your changes are kept on this device and sync once it answers\.$/);
  const window = await findWindow(display);
  await shot(display, window, "settings-unreachable-shell-1200.png", { pointer: [[600, 400], [640, 420]] });

  // Back: the worker connects again in real time, the next probe's exchange hands over the change.
  await relay.restart();
  await until(async () => relay.connectionCount() === 1, 90_000);
  for (let moved = 0; line !== null && moved < 180_000; moved += step) {
    line = await page.run<string | null>(`await harness.moveStoreClockOn(${step}); ${shows}`);
  }
  expect(line).toBeNull();
  expect(relay.core.storage.getSize(idToIdBytes(owner.id as Id))).toBeGreaterThan(0);
}, 600_000);
