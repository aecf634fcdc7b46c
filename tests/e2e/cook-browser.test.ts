/**
 * Cook mode in headless Chromium: a recipe of three steps opens on "Step 1 of 3", the
 * arrow key turns to step 2 with its ingredient marked, a two-second timer counts down
 * and sounds once, the ingredient panel ticks lines and scales them, a reload comes back
 * to the same step, Escape leaves and a reload no longer opens it, and the screen is
 * kept awake while cooking. A method of an introduction, a numbered list and a closing
 * paragraph is cooked as five steps, the closing paragraph last.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { keepRelayLocal, launchAppProfile, recordOutside, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import type { KitchenRecipe } from "./kitchen-app/page";

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const pageErrors: string[] = [];
const outside: string[] = [];

interface Harness {
  createRecipe(recipe: KitchenRecipe): Promise<string>;
}
const call = harnessCaller<Harness>();

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "kitchen-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-cook-"));
  context = await launchAppProfile(profile, { args: ["--autoplay-policy=no-user-gesture-required"], viewport: { width: 1200, height: 800 } });
  await keepRelayLocal(context);
  // Counts alarms, wake-lock requests and the timers' once-a-second ticks, so the test can see them.
  await context.addInitScript(() => {
    const seen = ((window as unknown as { __cook: Record<string, number> }).__cook = { alarms: 0, wakeLocks: 0, ticks: 0 });
    const every = window.setInterval;
    window.setInterval = ((run: TimerHandler, ms?: number, ...rest: unknown[]) =>
      ms === 1000 && typeof run === "function"
        ? every(() => { seen.ticks++; run(); }, ms)
        : every(run, ms, ...rest)) as typeof window.setInterval;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (...args) {
      seen.alarms++;
      return start.apply(this, args);
    };
    Object.defineProperty(navigator, "wakeLock", {
      value: {
        request: async () => {
          seen.wakeLocks++;
          return Object.assign(new EventTarget(), { released: false, type: "screen", release: async () => {} });
        },
      },
    });
  });
  recordOutside(context, [served.origin], outside);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const seen = (page: Page) => page.evaluate(() => (window as unknown as { __cook: { alarms: number; wakeLocks: number; ticks: number } }).__cook);
// Generous: on a busy machine the page's first answer can take seconds.
const slow = { timeout: 20_000 };
const shownStep = (page: Page) => page.locator('[data-slot="step-page"][aria-hidden="false"]');

describe("cook mode", () => {
  it("cooks a recipe step by step and comes back to the step after a reload", async () => {
    const page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/recipes`);
    const id = await call(page, "createRecipe", {
      title: "Onion soup",
      servings: "2",
      lines: ["2 onions", "1 cup stock", "Salt to taste"],
      method: "<ol><li>Slice the onions.</li><li>Fry the onions for 2 seconds.</li><li>Add the stock and serve.</li></ol>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await page.getByRole("button", { name: "Cook", exact: true }).click();
    await expect.poll(() => shownStep(page).textContent()).toContain("Step 1 of 3");
    expect((await seen(page)).wakeLocks).toBeGreaterThan(0);
    // The chip shows the amount of the ingredient list where the method first names it, as the step gives none.
    expect(await shownStep(page).locator('[data-slot="ingredient-chip"]').allTextContents()).toEqual(["2 onions"]);

    await page.keyboard.press("ArrowRight");
    await expect.poll(() => shownStep(page).textContent()).toContain("Step 2 of 3");
    expect(await shownStep(page).locator('[data-slot="ingredient-chip"]').allTextContents()).toEqual(["onions"]);

    await shownStep(page).getByRole("button", { name: "2 seconds" }).click();
    const pill = page.locator('[data-slot="timer-pill"]');
    await expect.poll(() => pill.getAttribute("data-finished"), slow).toBe("true");
    // Sounded once: two more ticks of the timers pass without another alarm.
    const { ticks } = await seen(page);
    await expect.poll(async () => (await seen(page)).ticks, slow).toBeGreaterThanOrEqual(ticks + 2);
    expect((await seen(page)).alarms).toBe(1);
    await pill.getByRole("button", { name: "Dismiss timer" }).click();
    expect(await pill.count()).toBe(0);

    // The panel ticks a line and scales the lines to the servings cooked.
    await page.keyboard.press("i");
    const panel = page.locator('[data-slot="ingredient-panel"]');
    await panel.getByRole("button", { name: "2 onions" }).click();
    expect(await panel.textContent()).toContain("1/3 done");
    await panel.getByRole("button", { name: "Increase servings" }).click();
    await panel.getByRole("button", { name: "Increase servings" }).click();
    expect(await panel.textContent()).toContain("2x → 4x");
    expect(await panel.textContent()).toContain("4 onions");

    await page.reload();
    await expect.poll(() => shownStep(page).textContent()).toContain("Step 2 of 3");

    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator('[data-slot="cook-mode"]').count()).toBe(0);
    // Escape leaves cook mode only; the recipe stays open beneath it.
    expect(page.url()).toContain(`recipeId=${id}`);
    await page.reload();
    await page.getByRole("button", { name: "Cook", exact: true }).waitFor();
    expect(await page.locator('[data-slot="cook-mode"]').count()).toBe(0);

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });

  it("steps through an introduction, a numbered list and a closing paragraph alike", async () => {
    const page = await context.newPage();
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/recipes`);
    const id = await call(page, "createRecipe", {
      title: "Lamb kofta",
      lines: ["500 g lamb mince", "1 tsp cumin"],
      method: "<p>Make the yoghurt sauce first and chill it.</p>"
        + "<ol><li><p>Shape the mince into koftas.</p></li><li><p>Grill them for 10 minutes.</p></li><li><p>Rest them briefly.</p></li></ol>"
        + "<p>Serve warm with the yoghurt sauce.</p>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await page.getByRole("button", { name: "Cook", exact: true }).click();
    await expect.poll(() => shownStep(page).textContent(), slow).toContain("Step 1 of 5");
    expect(await shownStep(page).textContent()).toContain("Make the yoghurt sauce first");
    for (const step of [2, 3, 4, 5]) {
      await page.keyboard.press("ArrowRight");
      await expect.poll(() => shownStep(page).textContent(), slow).toContain(`Step ${step} of 5`);
    }
    expect(await shownStep(page).textContent()).toContain("Serve warm with the yoghurt sauce.");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator('[data-slot="cook-mode"]').count(), slow).toBe(0);
    await page.close();
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
