/**
 * A window that changes width mid-task, in headless Chromium: cooking with the servings
 * changed, a line ticked, the ingredient panel open, on the second step with a timer running,
 * then crossing 1024 px (sidebar to tab bar) and 768 px (the phone layout) and back keeps all
 * of it, counting on from where it was. In the recipe sheet, text typed into the title, the
 * description, a time field, the ingredient lines and the method, not yet saved, is still in
 * its field after the same crossings, and is what the recipe holds afterwards.
 * Screenshots go to MORVEL_SCREENSHOTS when set.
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
import { screenshot } from "./screenshots";
import type { KitchenRecipe } from "./kitchen-app/page";

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const pageErrors: string[] = [];
const outside: string[] = [];

interface Harness {
  createRecipe(recipe: KitchenRecipe): Promise<string>;
  storedLines(recipeId: string): Promise<string[] | null>;
}
const call = harnessCaller<Harness>();

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "kitchen-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-resize-"));
  context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 } });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// Generous: on a busy machine the page's first answer can take seconds.
const slow = { timeout: 20_000 };

// Each width lies in another layout: sidebar, tab bar, phone; then back the same way.
const crossings = [900, 390, 900, 1200];
const heightOf = (width: number) => (width < 768 ? 844 : 800);

const openPage = async (route: string): Promise<Page> => {
  const page = await context.newPage();
  recordPageErrors(page, pageErrors);
  await page.goto(`${served.origin}${route}`);
  return page;
};

const settled = (page: Page) => page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));

/** Seconds left on a pill's clock ('09:58' gives 598). */
const secondsLeft = (text: string) => {
  const [minutes, seconds] = /(\d\d):(\d\d)/.exec(text)!.slice(1).map(Number);
  return minutes! * 60 + seconds!;
};

describe("a change of window width", () => {
  it("keeps the step, the servings, the ticked line, the open panel and a running timer in cook mode", async () => {
    const page = await openPage("/recipes");
    const id = await call(page, "createRecipe", {
      title: "Braised leeks",
      servings: "2",
      lines: ["4 leeks", "2 cups stock", "1 tbsp butter"],
      method: "<ol><li>Trim the leeks.</li><li>Simmer the leeks in the stock for 10 minutes.</li><li>Finish with the butter.</li></ol>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await page.getByRole("button", { name: "Cook", exact: true }).click();
    const cookMode = page.locator('[data-slot="cook-mode"]');
    const shownStep = page.locator('[data-slot="step-page"][aria-hidden="false"]');
    await expect.poll(() => shownStep.textContent(), slow).toContain("Step 1 of 3");

    await cookMode.getByRole("button", { name: "Ingredients", exact: true }).click();
    const panel = page.locator('[data-slot="ingredient-panel"]');
    await expect.poll(() => panel.isVisible(), slow).toBe(true);
    await panel.getByRole("button", { name: "Increase servings" }).click();
    await panel.getByRole("button", { name: "Increase servings" }).click();
    await panel.getByRole("button", { name: "8 leeks" }).click();
    await expect.poll(() => panel.textContent()).toContain("2x → 4x");
    expect(await panel.textContent()).toContain("1/3 done");

    await cookMode.getByRole("button", { name: "Next" }).click();
    await expect.poll(() => shownStep.textContent(), slow).toContain("Step 2 of 3");
    await shownStep.getByRole("button", { name: "10 minutes" }).click();
    const pill = page.locator('[data-slot="timer-pill"]');
    // Counting: at least one tick has passed before the width changes.
    await expect.poll(async () => secondsLeft((await pill.textContent()) ?? ""), slow).toBeLessThan(600);
    const marked = await cookMode.evaluate((element) => ((element as HTMLElement & { __before?: true }).__before = true));
    expect(marked).toBe(true);

    for (const width of crossings) {
      const before = secondsLeft((await pill.textContent()) ?? "");
      await page.setViewportSize({ width, height: heightOf(width) });
      await expect.poll(() => page.evaluate(() => window.innerWidth)).toBe(width);
      await expect.poll(() => shownStep.textContent(), slow).toContain("Step 2 of 3");
      // The same timer, counting on: never back at its start.
      expect(await pill.count()).toBe(1);
      const left = secondsLeft((await pill.textContent()) ?? "");
      expect(left).toBeLessThanOrEqual(before);
      // Still running (by its label: on a phone the open panel hides the rest from assistive technology).
      expect(await pill.locator('button[aria-label="Pause timer"]').count()).toBe(1);
      // The panel is still open (a sheet from the bottom on a phone) with the cook's choices.
      await expect.poll(() => panel.isVisible(), slow).toBe(true);
      expect(await panel.textContent()).toContain("2x → 4x");
      expect(await panel.textContent()).toContain("1/3 done");
      expect(await panel.getByRole("button", { name: "8 leeks" }).getAttribute("aria-pressed")).toBe("true");
      // Nothing was drawn afresh.
      expect(await cookMode.evaluate((element) => (element as HTMLElement & { __before?: true }).__before === true)).toBe(true);
      await settled(page);
      if (width === 390) await screenshot(page, "cook-after-resize-390.png");
    }
    await screenshot(page, "cook-after-resize-1200.png");
    // Still one timer, and still counting.
    const left = secondsLeft((await pill.textContent()) ?? "");
    await expect.poll(async () => secondsLeft((await pill.textContent()) ?? ""), slow).toBeLessThan(left);

    await page.keyboard.press("Escape");
    await expect.poll(() => cookMode.count(), slow).toBe(0);
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });

  it("keeps unsaved typing in the recipe sheet's fields, and stores it", async () => {
    const page = await openPage("/recipes");
    const id = await call(page, "createRecipe", {
      title: "Pea soup",
      lines: ["500 g peas"],
      method: "<p>Cook the peas.</p>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    const view = page.locator('[data-slot="sheet-content"]');
    const titleField = view.locator('textarea[aria-label="Recipe Title"]');
    await expect.poll(() => titleField.inputValue(), slow).toBe("Pea soup");
    // A phone shows no description field for a recipe without one; a wider window offers it.
    await page.setViewportSize({ width: 390, height: 844 });
    await expect.poll(() => view.getByLabel("Description").count(), slow).toBe(0);
    await page.setViewportSize({ width: 1200, height: 800 });
    await expect.poll(() => view.getByLabel("Description").count(), slow).toBe(1);

    // Each field is typed into and left before its save is due, the last one still focused.
    await view.getByRole("button", { name: "Prep & Cook Times" }).click();
    await view.getByLabel("Servings").fill("6");
    await view.getByLabel("Description").fill("Thick and green.");
    await view.getByText("500 g peas").click();
    const lines = view.locator(".ingredients-editor .ProseMirror");
    await expect.poll(() => lines.evaluate((element) => element === document.activeElement || element.contains(document.activeElement)), slow).toBe(true);
    await page.keyboard.press("Control+End");
    await page.keyboard.press("Enter");
    await page.keyboard.type("1 onion");
    const method = view.locator(".method-editor .ProseMirror");
    await method.click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" Blend.");
    await titleField.click();
    await page.keyboard.press("End");
    await page.keyboard.type(" with mint");

    for (const width of crossings) {
      await page.setViewportSize({ width, height: heightOf(width) });
      await expect.poll(() => page.evaluate(() => window.innerWidth)).toBe(width);
      await expect.poll(() => titleField.inputValue(), slow).toBe("Pea soup with mint");
      expect(await view.getByLabel("Description").inputValue()).toBe("Thick and green.");
      expect(await view.getByLabel("Servings").inputValue()).toBe("6");
      expect(await view.locator("li").allTextContents()).toEqual(["•500 g peas", "•1 onion"]);
      expect(await method.textContent()).toBe("Cook the peas. Blend.");
      await settled(page);
      if (width === 390) await screenshot(page, "sheet-typing-after-resize-390.png");
    }
    await screenshot(page, "sheet-typing-after-resize-1200.png");

    // What stayed in view is what the recipe holds, once its saves are through.
    await page.keyboard.press("Escape");
    await page.waitForURL((url) => !url.searchParams.has("recipeId"), slow);
    await expect.poll(() => call(page, "storedLines", id), slow).toEqual(["500 g peas", "1 onion"]);
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await expect.poll(() => titleField.inputValue(), slow).toBe("Pea soup with mint");
    expect(await view.getByLabel("Description").inputValue()).toBe("Thick and green.");
    expect(await method.textContent()).toBe("Cook the peas. Blend.");
    await view.getByRole("button", { name: "Prep & Cook Times" }).click();
    expect(await view.getByLabel("Servings").inputValue()).toBe("6");

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });
});
