/**
 * Ways out of every screen and word after every action, in headless Chromium:
 * the sidebar brought back with the mouse after Ctrl+B, search suggestions
 * that close when the user moves on, an invalid mnemonic refused before any
 * warning, a new menu shown at once, a deleted recipe and a cleared grocery
 * list undone from the toast, a confirmation after adding to a grocery list,
 * and at phone width the visible close controls of the recipe sheet and the
 * magazine reader, and a toast that leaves the tab bar free to tap.
 * Screenshots go to MORVEL_SCREENSHOTS when set.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { animationsEnded } from "./accessibility";
import { openAppProfile } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import type { TypedRecipe } from "./magazines-app/page";

type Harness = {
  addRecipes: (recipes: TypedRecipe[]) => Promise<string[]>;
  waitForLibrary: (count: number) => Promise<void>;
};
const call = harnessCaller<Harness>();

const recipes: TypedRecipe[] = [
  { title: "Shakshuka", rating: 8, totalTime: "35 min", tags: ["Breakfast"], pictures: [20], lines: ["4 eggs", "1 onion"], method: "<p>Simmer.</p>" },
  { title: "Lentil Soup", rating: 6, totalTime: "45 min", tags: ["Dinner"], pictures: [40], lines: ["1 cup red lentils"], method: "<p>Simmer.</p>" },
  { title: "Tomato Salad", rating: 9, totalTime: "10 min", tags: ["Lunch"], lines: ["4 tomatoes"], method: "<p>Slice.</p>" },
];

let served: ServedPage;
const outside: string[] = [];
const pageErrors: string[] = [];
const shots = process.env["MORVEL_SCREENSHOTS"];
const shoot = async (page: Page, name: string) => {
  if (!shots) return;
  await animationsEnded(page);
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
};

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "magazines-app"));
}, 120_000);

afterAll(async () => {
  await served?.close();
  expect(pageErrors).toEqual([]);
  expect(outside).toEqual([]);
});

/** A fresh profile at the given size with the recipes stored, on the recipes screen. */
const library = async (viewport: { width: number; height: number }, hasTouch: boolean) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-ways-"));
  const { context, page } = await openAppProfile(profile, [served.origin], { outside, pageErrors }, { viewport, hasTouch });
  await page.goto(`${served.origin}/recipes`);
  await page.getByText("No recipes yet").waitFor({ timeout: 20_000 });
  await call(page, "addRecipes", recipes);
  await call(page, "waitForLibrary", recipes.length);
  await card(page, "Shakshuka").waitFor({ timeout: 10_000 });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { page, close };
};

const card = (page: Page, title: string) => page.locator('[data-slot="recipe-card"]', { hasText: title });
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text });
const sheet = (page: Page) => page.getByRole("dialog", { name: "Edit Recipe" });

describe("at the desktop width", () => {
  let page: Page;
  let close: () => Promise<void>;
  beforeAll(async () => {
    ({ page, close } = await library({ width: 1280, height: 800 }, false));
  }, 120_000);
  afterAll(() => close?.());

  it("brings the sidebar back with the mouse after Ctrl+B hid it", async () => {
    const sidebar = page.locator('[data-slot="sidebar"]');
    await page.keyboard.press("Control+b");
    await expect.poll(() => sidebar.getAttribute("data-state")).toBe("collapsed");
    await shoot(page, "sidebar-hidden-1280");
    await page.getByRole("button", { name: "Show sidebar" }).click();
    await expect.poll(() => sidebar.getAttribute("data-state")).toBe("expanded");
    expect(await page.getByRole("button", { name: "Show sidebar" }).count()).toBe(0);
  });

  it("closes the search suggestions on a click outside, Escape and an arrow down past the last", async () => {
    const search = page.getByRole("searchbox", { name: "Search recipes" });
    const suggestions = page.getByRole("listbox", { name: "Suggestions" });
    const suggest = async () => {
      await search.fill("");
      await search.pressSequentially("a");
      await expect.poll(() => suggestions.getByRole("option").count()).toBe(2);
    };
    await suggest();
    await shoot(page, "suggestions-1280");
    // The list lies over the screen's header; a press beside it, on the sidebar, is outside.
    await page.getByText("Your personal recipe book").click();
    await expect.poll(() => suggestions.count()).toBe(0);

    await suggest();
    await page.keyboard.press("Escape");
    await expect.poll(() => suggestions.count()).toBe(0);

    await suggest();
    for (let press = 0; press < 3; press++) await page.keyboard.press("ArrowDown");
    await expect.poll(() => suggestions.count()).toBe(0);
    expect(await search.evaluate((input) => input === document.activeElement)).toBe(true);
    await search.fill("");
  });

  it("says a mnemonic is invalid before any warning, and shows all 24 words of its own", async () => {
    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByRole("button", { name: "Enter Mnemonic Manually" }).click();
    await page.getByRole("textbox", { name: "Mnemonic phrase" }).fill("these are not the words");
    await page.getByRole("button", { name: "Sync with this Mnemonic" }).click();
    await expect.poll(() => toast(page, "Invalid mnemonic phrase").isVisible()).toBe(true);
    expect(await page.getByRole("alertdialog").count()).toBe(0);

    await page.getByRole("button", { name: "Show Mnemonic" }).click();
    const words = page.getByRole("textbox", { name: "Mnemonic", exact: true });
    await expect.poll(async () => (await words.inputValue()).split(" ").length).toBe(24);
    // Every line is shown: the box is as tall as its text.
    expect(await words.evaluate((box) => box.scrollHeight <= box.clientHeight + 1)).toBe(true);
    await shoot(page, "mnemonic-1280");
  });

  it("shows a new menu at once", async () => {
    await page.getByRole("link", { name: "Menus" }).click();
    await page.getByRole("button", { name: "New Menu" }).click();
    await page.getByRole("textbox", { name: "Menu Name" }).fill("Sunday Lunch");
    await page.getByRole("button", { name: "Create Menu" }).click();
    await expect.poll(() => page.getByRole("heading", { name: "Menu Details" }).isVisible()).toBe(true);
    expect(await page.locator('[data-slot="menu-card"]', { hasText: "Sunday Lunch" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("confirms adding to a grocery list, and undoes clearing it and deleting a recipe from the toast", async () => {
    await page.getByRole("link", { name: "Recipes" }).click();
    await card(page, "Shakshuka").click();
    await sheet(page).getByRole("button", { name: "Add to grocery list" }).click();
    const toList = page.getByRole("dialog", { name: "Add to Grocery List" });
    await toList.getByRole("textbox", { name: "New list name" }).fill("Weekly Shop");
    await toList.getByRole("button", { name: "Create list" }).click();
    await expect.poll(() => toast(page, "Added to Weekly Shop").isVisible()).toBe(true);
    await shoot(page, "added-to-list-1280");

    await sheet(page).getByRole("button", { name: "More options" }).click();
    await page.getByRole("menuitem", { name: "Delete Recipe" }).click();
    await expect.poll(() => card(page, "Shakshuka").count()).toBe(0);
    expect(await toast(page, "no longer exists").count()).toBe(0);
    await toast(page, "Recipe deleted").getByRole("button", { name: "Undo" }).click();
    await expect.poll(() => card(page, "Shakshuka").count()).toBe(1);

    await page.getByRole("link", { name: "Groceries" }).click();
    const items = page.locator('[data-slot="grocery-item"]');
    await page.getByRole("button", { name: "Weekly Shop" }).click();
    await expect.poll(() => items.count()).toBe(2);
    await page.getByRole("button", { name: "List options" }).last().click();
    await page.getByRole("menuitem", { name: "Clear all items" }).click();
    await expect.poll(() => items.count()).toBe(0);
    await toast(page, "All items cleared").getByRole("button", { name: "Undo" }).click();
    await expect.poll(() => items.count()).toBe(2);
  });
});

describe("at the phone width", () => {
  let page: Page;
  let close: () => Promise<void>;
  beforeAll(async () => {
    ({ page, close } = await library({ width: 390, height: 844 }, true));
  }, 120_000);
  afterAll(() => close?.());

  it("closes the recipe sheet and the magazine reader with their own buttons", async () => {
    await card(page, "Shakshuka").click();
    await expect.poll(() => sheet(page).getByRole("button", { name: "Close recipe" }).isVisible(), { timeout: 10_000 }).toBe(true);
    await shoot(page, "sheet-close-390");
    await sheet(page).getByRole("button", { name: "Close recipe" }).click();
    await expect.poll(() => sheet(page).count()).toBe(0);
    // The sheet takes the recipe out of the address as it closes, which may come a moment later.
    await expect.poll(() => new URL(page.url()).searchParams.has("recipeId")).toBe(false);

    await page.goto(`${served.origin}/magazines`);
    const magazine = page.locator('[data-slot="magazine-card"]', { has: page.getByRole("heading", { name: "Recently Added", exact: true }) });
    await magazine.click();
    const reader = page.locator('[data-slot="magazine-reader"]');
    await expect.poll(() => reader.getByRole("button", { name: "Close magazine" }).isVisible()).toBe(true);
    await shoot(page, "reader-close-390");
    await reader.getByRole("button", { name: "Close magazine" }).click();
    await expect.poll(() => reader.count()).toBe(0);
  });

  it("keeps a toast above the tab bar, so a tap on Plans right after it lands on Plans", async () => {
    await page.goto(`${served.origin}/recipes`);
    await card(page, "Lentil Soup").click();
    await sheet(page).getByRole("button", { name: "More options" }).click();
    await page.getByRole("menuitem", { name: "Delete Recipe" }).click();
    const deleted = toast(page, "Recipe deleted");
    await expect.poll(() => deleted.isVisible()).toBe(true);
    // A pointer resting on a toast keeps it shown.
    const shown = (await deleted.boundingBox())!;
    await page.mouse.move(shown.x + 20, shown.y + shown.height / 2);
    const tabBar = (await page.getByRole("navigation", { name: "Main" }).boundingBox())!;
    const held = (await deleted.boundingBox())!;
    expect(held.y + held.height).toBeLessThanOrEqual(tabBar.y);
    await shoot(page, "toast-over-tab-bar-390");
    const plans = (await page.getByRole("link", { name: "Plans" }).boundingBox())!;
    await page.touchscreen.tap(plans.x + plans.width / 2, plans.y + plans.height / 2);
    await expect.poll(() => new URL(page.url()).pathname).toBe("/mealplans");
    expect(await deleted.isVisible()).toBe(true);
  });
});
