/**
 * The magazines in headless Chromium over typed recipes: "Recently Added" read
 * from its cover to a recipe page, the schedule and grocery dialogs opened from
 * a page and closed with Escape, a smart magazine made from a tag, opened and deleted
 * through its confirmation, and a method carrying a script that runs nothing.
 * Screenshots at 1200x800 and 390x844 go to MORVEL_SCREENSHOTS when set.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { keepRelayLocal, launchAppProfile, openPage as openPageAt, recordOutside } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import type { TypedRecipe } from "./magazines-app/page";
import { shoot } from "./screenshots";

type Harness = {
  addRecipes: (recipes: TypedRecipe[]) => Promise<string[]>;
  waitForLibrary: (count: number) => Promise<void>;
};
const call = harnessCaller<Harness>();

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const outside: string[] = [];
const pageErrors: string[] = [];
const dialogs: string[] = [];

const lines = ["2 cups cooked rice", "1 tbsp soy sauce", "2 spring onions, sliced", "1 egg"];
const recipes: TypedRecipe[] = [
  { title: "Weeknight Fried Rice with Crispy Shallots, Ginger and a Soft Egg", rating: 8, totalTime: "25 min", lines, tags: ["Dinner", "Quick"], pictures: [20, 200, 120], method: "<p>Heat the wok.</p><ol><li>Fry the <strong>rice</strong>.</li><li>Add the egg.</li></ol>" },
  { title: "Lentil Soup", rating: 6, totalTime: "45 min", lines: ["1 cup red lentils", "1 onion"], tags: ["Dinner"], pictures: [40], method: "<p>Simmer.</p>" },
  { title: "Tomato Salad", rating: 9, totalTime: "10 min", lines: ["4 tomatoes", "olive oil"], tags: ["Lunch"], pictures: [0, 90], method: "<p>Slice and dress.</p>" },
  { title: "Slow Roast Lamb", rating: 10, totalTime: "4 hours", lines: ["1 leg of lamb", "rosemary"], tags: ["Dinner", "Weekend"], pictures: [10, 60, 110, 160, 210, 260], method: "<p>Roast low and slow.</p>" },
  { title: "Peanut Noodles", rating: 7, totalTime: "20 min", lines: ["200 g noodles", "3 tbsp peanut butter"], tags: ["Dinner"], method: "<p>Toss.</p>" },
  {
    title: "Suspicious Pancakes", rating: 5, totalTime: "30 min", lines: ["1 cup flour", "1 egg"], tags: ["Breakfast"],
    method: '<p onmouseover="window.__ran = 1">Whisk<script>window.__ran = 2</script><img src="x" onerror="window.__ran = 3"></p><iframe src="javascript:parent.__ran = 4"></iframe><p>Fry.</p>',
  },
];
const newest = recipes.at(-1)!.title;

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "magazines-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-magazines-"));
  context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 }, hasTouch: true });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside);
}, 120_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const openPage = (route: string) => openPageAt(context, `${served.origin}${route}`, pageErrors, dialogs);

const card = (page: Page, name: string) =>
  page.locator('[data-slot="magazine-card"]', { has: page.getByRole("heading", { name, exact: true }) });
const reader = (page: Page) => page.locator('[data-slot="magazine-reader"]');
const shownPage = (page: Page) => reader(page).locator('[data-slot="reader-pages"]').getAttribute("data-page");
const currentRecipePage = (page: Page) =>
  reader(page).locator('[data-slot="reader-pages"] > div:not([aria-hidden])');

describe("magazines", () => {
  it("reads Recently Added, sends a page to a grocery list, and keeps a method's script from running", async () => {
    const page = await openPage("/magazines");
    await expect.poll(() => page.getByText("No magazines yet").isVisible(), { timeout: 20_000 }).toBe(true);
    await call(page, "addRecipes", recipes.slice(0, -1));
    // The newest recipe is written last, so it is the first of "Recently Added".
    await new Promise((resolve) => setTimeout(resolve, 50));
    await call(page, "addRecipes", recipes.slice(-1));
    await call(page, "waitForLibrary", recipes.length);

    await expect.poll(() => card(page, "Recently Added").isVisible()).toBe(true);
    for (const name of ["Top Rated", "Quick & Easy", "Dinner"]) await expect.poll(() => card(page, name).isVisible()).toBe(true);
    await expect.poll(() => card(page, "Recently Added").textContent()).toContain("6 recipes");
    await shoot(page, "magazines-1200");

    await card(page, "Recently Added").click();
    await expect.poll(() => reader(page).getByText("6 Recipes").isVisible()).toBe(true);
    expect(await reader(page).locator('[data-slot="reader-dot"]').count()).toBe(7);
    expect(await reader(page).getByRole("button", { name: "Delete Magazine" }).count()).toBe(0);
    await shoot(page, "reader-cover-1200");

    await reader(page).getByRole("button", { name: "Start Reading" }).click();
    await expect.poll(() => shownPage(page)).toBe("0");
    expect(await currentRecipePage(page).getByRole("heading", { name: newest }).isVisible()).toBe(true);
    // The method's script, handler, picture and frame are gone; its text stays.
    const method = currentRecipePage(page).locator(".rich-text");
    expect(await method.innerHTML()).toBe("<p>Whisk</p><p>Fry.</p>");
    await method.hover();

    await page.keyboard.press("ArrowRight");
    await expect.poll(() => shownPage(page)).toBe("1");
    const recipePage = currentRecipePage(page);
    for (const heading of ["Ingredients", "Method"]) expect(await recipePage.getByRole("heading", { name: heading }).isVisible()).toBe(true);
    await shoot(page, "reader-page-1200");

    const shownTitle = await recipePage.getByRole("heading", { level: 2 }).textContent();
    await recipePage.getByRole("button", { name: "Schedule meal" }).click();
    const schedule = page.getByRole("dialog", { name: "Schedule on Meal Plan" });
    await expect.poll(() => schedule.evaluate((dialog) => dialog.contains(document.activeElement))).toBe(true);
    expect(await schedule.textContent()).toContain(`Add “${shownTitle}” to your meal plan`);
    await shoot(page, "reader-schedule-1200");
    await page.keyboard.press("Escape");
    await expect.poll(() => schedule.count()).toBe(0);
    expect(await reader(page).isVisible()).toBe(true);

    await recipePage.getByRole("button", { name: "Add to grocery list" }).click();
    const groceries = page.getByRole("dialog", { name: "Add to Grocery List" });
    await expect.poll(() => groceries.evaluate((dialog) => dialog.contains(document.activeElement))).toBe(true);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("dialog", { name: "Add to Grocery List" }).count()).toBe(0);
    expect(await reader(page).isVisible()).toBe(true);

    // The last page keeps the right arrow from going further.
    for (let i = 0; i < 8; i++) await page.keyboard.press("ArrowRight");
    await expect.poll(() => shownPage(page)).toBe("5");
    await page.keyboard.press("Escape");
    await expect.poll(() => reader(page).count()).toBe(0);

    expect(await page.evaluate(() => (window as { __ran?: number }).__ran)).toBeUndefined();
    expect(dialogs).toEqual([]);
    await page.close();
  });

  it("makes a smart magazine from a tag, opens it and deletes it", async () => {
    const page = await openPage("/magazines");
    await expect.poll(() => card(page, "Recently Added").isVisible(), { timeout: 20_000 }).toBe(true);
    await page.getByRole("button", { name: "New", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Create Smart Magazine" });
    await dialog.getByLabel("Magazine Name *").fill("Dinners to Remember");
    expect(await dialog.getByText("Set search criteria to see matching recipes").isVisible()).toBe(true);
    expect(await dialog.getByRole("button", { name: "Tags" }).textContent()).toBe("Select tags...");
    await dialog.getByRole("button", { name: "Tags" }).click();
    await page.getByRole("option", { name: "Dinner" }).click();
    await page.keyboard.press("Escape");
    await expect.poll(() => dialog.locator('[data-slot="preview-count"]').textContent()).toBe("4 recipes");
    expect(await dialog.locator('[data-slot="recipe-result-list"] li').count()).toBe(4);
    await shoot(page, "create-dialog-1200");
    await dialog.getByRole("button", { name: "Create Smart Magazine" }).click();
    await expect.poll(() => dialog.count()).toBe(0);

    const saved = page.getByRole("button", { name: "Open Dinners to Remember magazine" });
    await expect.poll(() => saved.textContent()).toContain("4 recipes");
    expect(await page.getByRole("heading", { name: "Your Magazines" }).isVisible()).toBe(true);
    await saved.click();
    await expect.poll(() => reader(page).getByText("4 Recipes").isVisible()).toBe(true);
    await reader(page).getByRole("button", { name: "Delete Magazine" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Magazine" });
    await expect.poll(() => confirm.isVisible()).toBe(true);
    expect(await confirm.textContent()).toContain("The recipes themselves will not be deleted.");
    await confirm.getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => saved.count()).toBe(0);
    expect(await page.getByRole("heading", { name: "Your Magazines" }).count()).toBe(0);
    await page.close();
  });

  it("lays the screen and the reader out for a phone and turns pages by swiping", async () => {
    const page = await openPage("/magazines");
    await page.setViewportSize({ width: 390, height: 844 });
    await expect.poll(() => card(page, "Top Rated").isVisible(), { timeout: 20_000 }).toBe(true);
    await shoot(page, "magazines-390");
    await card(page, "Top Rated").click();
    await expect.poll(() => reader(page).getByRole("button", { name: "Start Reading" }).isVisible()).toBe(true);
    await shoot(page, "reader-cover-390");

    const swipe = async (fromX: number, toX: number) => {
      const touch = (type: string, x: number) =>
        reader(page).dispatchEvent(type, {
          touches: type === "touchend" ? [] : [{ identifier: 1, clientX: x, clientY: 400 }],
          changedTouches: [{ identifier: 1, clientX: x, clientY: 400 }],
        });
      await touch("touchstart", fromX);
      for (const x of [fromX + (toX - fromX) / 3, fromX + (2 * (toX - fromX)) / 3, toX]) await touch("touchmove", x);
      await touch("touchend", toX);
    };
    await swipe(300, 100);
    await expect.poll(() => shownPage(page)).toBe("0");
    await shoot(page, "reader-page-390");
    await swipe(300, 250); // too short: stays
    await expect.poll(() => shownPage(page)).toBe("0");
    await swipe(5, 200); // from the edge: closes
    await expect.poll(() => reader(page).count()).toBe(0);

    await page.getByRole("button", { name: "New", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Create Smart Magazine" });
    await dialog.getByLabel("Text Search").fill("noodles");
    await expect.poll(() => dialog.locator('[data-slot="preview-count"]').textContent()).toBe("1 recipes");
    await shoot(page, "create-dialog-390");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    await page.close();
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
