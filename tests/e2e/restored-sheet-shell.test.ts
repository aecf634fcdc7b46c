/**
 * A sheet left open at the last quit is open again at the next start, in the
 * real window under Xvfb, over a library large enough that the search feed is
 * still being read when the sheet asks for its recipe: the sheet shows its
 * title and picture every time, and its queries wait in the database worker
 * behind one message of that background work at most, not behind all of it.
 * The worker is watched (tests/e2e/workerTrace), so the order is seen, not
 * timed. A screenshot of the restored sheet goes to MORVEL_SCREENSHOTS when
 * that is set.
 */
import path from "node:path";
import { writeFileSync } from "node:fs";
import { afterAll, beforeAll, expect, test } from "vitest";
import { findWindow, launch, shot, startDisplay, type Display, type Running } from "./host/harness";
import { startPageDriver, type DrivenPage, type PageDriver } from "./host/pageDriver";
import { buildProbeWithPage } from "./host/pageProbe";
import type { TracedMessage, WorkerTrace } from "./workerTrace/traceTypes";

/** Work nobody waits for, by what it reads: the search feed, the cards' pictures, the stray-row sweep. */
const isBackgroundWork = (message: TracedMessage) => message.background || /feed part|pictures|stray rows/.test(message.what);

let display: Display;
let driver: PageDriver;
let program: Running | undefined;
let page: DrivenPage;

/** Lines and tags as a cook's: the 16 parts of the feed take seconds to read in the window. */
const recipes = 1500;

beforeAll(async () => {
  driver = await startPageDriver();
  // Nothing answers there: the page stays off the network.
  process.env["VITE_MORVEL_RELAY_URL"] = "ws://127.0.0.1:9";
  let probe: string;
  try {
    probe = await buildProbeWithPage(path.join(import.meta.dirname, "restored-sheet-app"), "restored-sheet-app", true);
  } finally {
    delete process.env["VITE_MORVEL_RELAY_URL"];
  }
  display = await startDisplay();
  const script = path.join(display.home, "drive.js");
  writeFileSync(script, driver.script("page"));
  program = launch(display, probe, ["--script", script]);
  page = await driver.page("page");
}, 900_000);

afterAll(async () => {
  await program?.stop();
  await display?.stop();
  await driver?.stop();
});

test("a sheet restored at start fills with its title and picture, its queries ahead of the search feed", async () => {
  const { id, title } = await page.run<{ id: string; title: string }>(`
    await d.find(() => document.querySelector('[data-slot="recipes-page"]'), 120000);
    const ids = await window.harness.seed(0, ${recipes});
    await window.harness.waitForLibrary(${recipes});
    await window.harness.addPicture(ids[7]);
    return { id: ids[7], title: window.harness.titleOf(ids[7]) };`);
  expect(title).toBeTruthy();

  // A start whose feed was read before the sheet asked puts nothing to the test; on a starved
  // machine that happens now and then, so such starts are counted, not failed.
  let racedTheFeed = 0;
  for (let start = 1; racedTheFeed < 2; start++) {
    expect(start, "starts before two had the feed still read when the sheet asked").toBeLessThanOrEqual(6);
    // Left open at the last quit: the next start opens on it.
    await page.run(`localStorage.setItem("morvel-nav-state", JSON.stringify({ path: "/recipes?recipeId=${id}", timestamp: Date.now() }));
      history.replaceState(null, "", location.pathname);
      setTimeout(() => location.reload(), 100);`);
    page = await driver.page("page", page.load);
    const shown = await page.run<{ title: string; picture: number; trace: WorkerTrace }>(`
      const sheet = () => document.querySelector('[data-slot="sheet-content"]');
      const field = await d.find(() => sheet()?.querySelector('textarea[aria-label="Recipe Title"]')?.value && sheet().querySelector('textarea[aria-label="Recipe Title"]'), 120000);
      const img = await d.find(() => { const i = sheet()?.querySelector("img"); return i && i.complete && i.naturalWidth > 0 && i; }, 120000);
      return { title: field.value, picture: img.naturalWidth, trace: window.harness.workerTrace() };`);
    expect([shown.title, shown.picture > 0], `start ${start}`).toEqual([title, true]);
    const messages = shown.trace.messages;
    const sheetQueries = messages.filter((message) => /recipe sheet|sheet lines/.test(message.what));
    expect(sheetQueries.length, `start ${start}: the sheet's queries were answered`).toBeGreaterThan(0);
    // The feed was still being read when the sheet asked: otherwise this start shows nothing.
    const asked = Math.min(...sheetQueries.map((message) => message.arrivedAt));
    if (messages.filter((message) => message.what.includes("feed part") && message.endedAt > asked).length > 1) racedTheFeed++;
    for (const query of sheetQueries) {
      const ahead = messages.filter((message) => isBackgroundWork(message) && message.startedAt >= query.arrivedAt && message.startedAt < query.startedAt);
      expect(ahead.length, `start ${start}: background work handled while "${query.what}" waited: ${ahead.map((message) => message.what).join(", ")}`).toBeLessThanOrEqual(1);
    }
  }
  await shot(display, await findWindow(display), "morvel-restored-sheet-window.png");
}, 600_000);
