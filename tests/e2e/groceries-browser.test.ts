/**
 * The grocery screens in headless Chromium: two recipes sent from their sheets to one new
 * list and merged there; the first list made once even with two pages open, items typed
 * by hand merged and filed by aisle, ticking, re-filing an item and the choice remembered
 * for the next one, clearing, deleting the only list, and the phone layout with a swipe
 * that deletes a row. Salt and unsalted butter from two recipes stay two items, a section
 * header is neither added nor counted, deleting the shown list shows the next one, and on a
 * phone deleting the only list leaves a fresh "Groceries" that takes items; an item over
 * 1,000 characters says why where it was typed; a second list of a name already taken
 * is refused with the reason said.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { keepRelayLocal, launchAppProfile, openPage as openPageAt, recordOutside } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { KitchenRecipe } from "./kitchen-app/page";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";

const call = harnessCaller<{ createRecipe(recipe: KitchenRecipe): Promise<string> }>();
// Screenshots to look at go to MORVEL_SCREENSHOTS when that is set.
const screenshot = async (page: Page, name: string) => {
  const folder = process.env["MORVEL_SCREENSHOTS"];
  if (folder) await page.screenshot({ path: path.join(folder, name) });
};

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const outside: string[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "kitchen-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-groceries-"));
  context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 }, hasTouch: true });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside);
});

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const openPage = (route: string) => openPageAt(context, `${served.origin}${route}`, pageErrors);

const listButtons = (page: Page) => page.locator('[data-slot="groceries-page"] aside nav button[aria-current]');
const aisleOf = (page: Page, name: string) =>
  page.locator('[data-slot="aisle-group"]', { has: page.getByRole("button", { name, exact: true }) }).getAttribute("data-aisle");
// Generous: on a busy machine the page's first answer can take seconds.
const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 20_000 });
const addItem = async (page: Page, text: string) => {
  await page.getByRole("textbox", { name: "New item" }).fill(text);
  await page.keyboard.press("Enter");
};

describe("groceries", () => {
  it("merges two recipes sent from their sheets into one new list", async () => {
    const page = await openPage("/recipes");
    const a = await call(page, "createRecipe", { title: "Pancakes", method: "", lines: ["1/2 cup flour", "2 eggs"] });
    const b = await call(page, "createRecipe", { title: "Bread", method: "", lines: ["2 cups flour"] });
    for (const [id, listChoice] of [[a, "new"], [b, "Weekend shop"]] as const) {
      await page.goto(`${served.origin}/recipes?recipeId=${id}`);
      await page.getByRole("button", { name: "Add to grocery list" }).click();
      const dialog = page.getByRole("dialog", { name: "Add to Grocery List" });
      if (listChoice === "new") {
        await dialog.getByRole("textbox", { name: "New list name" }).fill("Weekend shop");
        await dialog.getByRole("button", { name: "Create list" }).click();
      } else {
        // A second list of the same name, in any case, is refused with the reason said.
        await dialog.getByRole("textbox", { name: "New list name" }).fill("weekend Shop ");
        await expect.poll(() => dialog.getByRole("alert").textContent()).toBe('There is already a list named "Weekend shop".');
        expect(await dialog.getByRole("button", { name: "Create list" }).isDisabled()).toBe(true);
        await dialog.getByRole("button", { name: listChoice }).click();
      }
      await expect.poll(() => dialog.count()).toBe(0);
    }
    await page.goto(`${served.origin}/groceries`);
    await page.getByRole("button", { name: "New List" }).click();
    const create = page.getByRole("dialog", { name: "Create New Grocery List" });
    await create.getByRole("textbox", { name: "List name" }).fill("Weekend shop");
    await create.getByRole("textbox", { name: "List name" }).press("Enter");
    await expect.poll(() => create.getByRole("alert").textContent()).toBe('There is already a list named "Weekend shop".');
    expect(await create.getByRole("button", { name: "Create List" }).isDisabled()).toBe(true);
    await page.keyboard.press("Escape");
    expect(await listButtons(page).allTextContents()).toEqual(["Weekend shop"]);
    await page.getByRole("button", { name: "Weekend shop" }).click();
    await expect.poll(() => page.getByText("0 of 3 items checked").isVisible()).toBe(true);
    const flour = page.locator('[data-aisle="Baking Goods"] [data-slot="grocery-item"]');
    expect(await flour.textContent()).toContain("Flour(2½ cups)");
    await flour.getByText("From 2 recipes").click();
    // Rows of equal name and aisle have no order among them, so the sources may come either way.
    expect(await flour.locator("li").allTextContents().then((sources) => sources.sort())).toEqual(["Bread (2 cup)", "Pancakes (½ cup)"]);
    expect(await page.locator('[data-aisle="Dairy"] [data-slot="grocery-item"]').textContent()).toContain("Eggs(2)");
    // Sent to lists only: this test's later steps start from no list.
    await page.getByRole("button", { name: "List options" }).first().click({ force: true });
    await page.getByRole("menuitem", { name: "Delete list" }).click();
    // Closed only once the deletion is stored (a fresh "Groceries" takes its place).
    await expect.poll(() => listButtons(page).allTextContents()).toEqual(["Groceries"]);
    await page.close();
  });

  it("makes one first list, merges, files by aisle, ticks, re-files and clears", async () => {
    const [first, second] = await Promise.all([openPage("/groceries"), openPage("/groceries")]);
    await expect.poll(() => listButtons(first!).allTextContents()).toEqual(["Groceries"]);
    await expect.poll(() => listButtons(second!).allTextContents()).toEqual(["Groceries"]);
    // Whichever page ran the database worker, the other takes over and nothing written is lost.
    await second!.close();
    const page = first!;

    await addItem(page, "1 cup flour");
    await addItem(page, "2 cups flour");
    await addItem(page, "eggs");
    await expect.poll(() => page.locator('[data-slot="groceries-page"]').textContent()).toContain("0 of 3 items checked");
    // Typed amounts are counted, not shown in the name.
    expect(await aisleOf(page, "Flour")).toBe("Baking Goods");
    expect(await page.locator('[data-slot="grocery-item"]', { hasText: "Flour" }).textContent()).toBe("Flour(3 cups)");
    expect(await aisleOf(page, "eggs")).toBe("Dairy");

    await page.getByRole("checkbox", { name: "Flour" }).click();
    await expect.poll(() => page.getByText("2 of 3 items checked").isVisible()).toBe(true);

    // Re-filing the eggs is remembered for the next eggs typed by hand.
    const eggs = page.locator('[data-slot="grocery-item"]', { hasText: "eggs" });
    await eggs.hover();
    await eggs.getByRole("button", { name: "Change aisle" }).click();
    await page.getByRole("option", { name: "Snacks" }).click();
    await expect.poll(() => aisleOf(page, "eggs")).toBe("Snacks");
    await page.getByRole("checkbox", { name: "eggs" }).click();
    await addItem(page, "Eggs");
    await expect.poll(() => page.locator('[data-aisle="Snacks"] [data-slot="grocery-item"]').count()).toBe(1);

    await page.getByRole("button", { name: "List options" }).click({ force: true });
    await page.getByRole("menuitem", { name: "Clear purchased" }).click();
    // The ticked rows go, the typed "Eggs" stays.
    await expect.poll(() => page.locator('[data-slot="grocery-item"]').allTextContents()).toEqual(["Eggs"]);
    await page.getByRole("button", { name: "List options" }).click({ force: true });
    await page.getByRole("menuitem", { name: "Clear all items" }).click();
    await expect.poll(() => page.getByText("No items yet").isVisible()).toBe(true);

    // Deleting the only list leaves a fresh "Groceries".
    const before = await page.evaluate(() => document.querySelector("aside nav button")?.textContent);
    await page.getByRole("button", { name: "List options" }).click({ force: true });
    await page.getByRole("menuitem", { name: "Delete list" }).click();
    await expect.poll(() => listButtons(page).allTextContents()).toEqual(["Groceries"]);
    expect(before).toBe("Groceries");
    await page.close();
  });

  it("lays the list out for a phone and deletes a row by swiping it", async () => {
    const page = await openPage("/groceries");
    await page.setViewportSize({ width: 390, height: 844 });
    await expect.poll(() => page.locator('[data-layout="compact"]').count()).toBe(1);
    await addItem(page, "2 lemons");
    const row = page.locator('[data-slot="swipe-row"]').first();
    await expect.poll(() => row.count()).toBe(1);
    const box = (await row.boundingBox())!;
    const y = box.y + box.height / 2;
    const touch = (type: string, x: number) =>
      row.locator(":scope > div").last().dispatchEvent(type, {
        touches: type === "touchend" ? [] : [{ identifier: 1, clientX: x, clientY: y }],
        changedTouches: [{ identifier: 1, clientX: x, clientY: y }],
      });
    await touch("touchstart", box.x + 300);
    await touch("touchmove", box.x + 280);
    await touch("touchmove", box.x + 220);
    await touch("touchend", box.x + 220);
    await expect.poll(() => row.getAttribute("data-state")).toBe("open");
    await row.getByRole("button", { name: "Delete", exact: true }).click();
    await expect.poll(() => page.getByText("No items yet").isVisible()).toBe(true);
    await page.close();
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });

  it("keeps salt and unsalted butter apart, and selects the next list when the shown one is deleted", async () => {
    const page = await openPage("/recipes");
    const caramel = await call(page, "createRecipe", {
      title: "Salted caramel", method: "", lines: ["For the caramel:", "1 tsp salt", "1 cup sugar"],
    });
    const shortbread = await call(page, "createRecipe", {
      title: "Shortbread", method: "", lines: ["1 cup unsalted butter", "2 cups flour"],
    });
    for (const [id, listChoice] of [[caramel, "new"], [shortbread, "Bake sale"]] as const) {
      await page.goto(`${served.origin}/recipes?recipeId=${id}`);
      await page.getByRole("button", { name: "Add to grocery list" }).click();
      const dialog = page.getByRole("dialog", { name: "Add to Grocery List" });
      if (listChoice === "new") {
        // The section header is no ingredient and is not counted.
        await poll(() => dialog.textContent()).toContain('Add 2 ingredients from "Salted caramel" to a grocery list');
        await dialog.getByRole("textbox", { name: "New list name" }).fill("Bake sale");
        await dialog.getByRole("button", { name: "Create list" }).click();
      } else await dialog.getByRole("button", { name: listChoice }).click();
      await poll(() => dialog.count()).toBe(0);
    }
    await page.goto(`${served.origin}/groceries`);
    await page.getByRole("button", { name: "Bake sale" }).click();
    await poll(() => page.getByText("0 of 4 items checked").isVisible()).toBe(true);
    const items = page.locator('[data-slot="grocery-item"]');
    expect((await items.allTextContents()).sort()).toEqual(["Flour(2 cups)", "Salt(1 tsp)", "Sugar(1 cup)", "Unsalted butter(1 cup)"]);

    // Deleting the shown list, the newest, shows the newest one left.
    await page.getByRole("button", { name: "List options" }).first().click({ force: true });
    await page.getByRole("menuitem", { name: "Delete list" }).click();
    await poll(() => page.locator("aside nav button[aria-current=true]").allTextContents()).toEqual(["Groceries"]);
    await poll(() => page.getByRole("heading", { name: "Groceries", level: 2 }).count()).toBe(1);
    expect(await page.getByText("Select a grocery list to view").count()).toBe(0);
    await page.close();
    expect(pageErrors).toEqual([]);
  });

  it("on a phone, deleting the only list leaves a fresh Groceries selected and usable; an over-long item says why", async () => {
    const page = await openPage("/groceries");
    await page.setViewportSize({ width: 390, height: 844 });
    await poll(() => page.locator('[data-layout="compact"]').count()).toBe(1);
    await addItem(page, "old bread");
    await poll(() => page.locator('[data-slot="grocery-item"]').allTextContents()).toEqual(["old bread"]);

    await page.getByRole("button", { name: "List options" }).click();
    await page.getByRole("menuitem", { name: "Delete list" }).click();
    await poll(() => page.getByText("No items yet").isVisible()).toBe(true);
    expect(await page.getByText("Select a grocery list to view").count()).toBe(0);
    await poll(() => page.getByRole("button", { name: "List options" }).isVisible()).toBe(true);

    const tooLong = "x".repeat(1001);
    await addItem(page, tooLong);
    const problem = page.locator('[data-slot="add-item-error"]');
    await poll(() => problem.textContent()).toBe("An item can be at most 1,000 characters long; this one has 1,001.");
    expect(await page.getByRole("textbox", { name: "New item" }).inputValue()).toBe(tooLong);
    expect(await page.getByRole("textbox", { name: "New item" }).getAttribute("aria-invalid")).toBe("true");
    await screenshot(page, "groceries-phone-too-long.png");
    await page.getByRole("textbox", { name: "New item" }).press("Backspace");
    expect(await problem.count()).toBe(0);

    await addItem(page, "2 lemons");
    await poll(() => page.locator('[data-slot="grocery-item"]').allTextContents()).toEqual(["Lemons(2)"]);
    // Typed lines show the food's name; amounts added with "plus" stay apart and a can keeps its size.
    for (const item of ["12 large eggs", "1 tablespoon plus 1 teaspoon baking powder", "1 can kidney beans (19 oz)"]) await addItem(page, item);
    await poll(async () => (await page.locator('[data-slot="grocery-item"]').allTextContents()).sort()).toEqual([
      "Baking powder(1 tbsp + 1 tsp)", "Kidney beans(1 can (19 oz))", "Large eggs(12)", "Lemons(2)",
    ]);
    await screenshot(page, "groceries-phone-after-delete.png");

    // A rename past the limit is not taken: the field stays and says why, and Escape keeps the old name.
    await page.getByRole("button", { name: "Lemons", exact: true }).click();
    const rename = page.getByRole("textbox", { name: "Item name" });
    await rename.fill("y".repeat(1001));
    await rename.press("Enter");
    expect(await rename.getAttribute("aria-invalid")).toBe("true");
    await poll(() => page.locator('[data-slot="field-problem"]').textContent()).toBe(
      "An item can be at most 1,000 characters long; this one has 1,001.",
    );
    await rename.press("Escape");
    await poll(async () => (await page.locator('[data-slot="grocery-item"]').allTextContents()).sort()).toEqual([
      "Baking powder(1 tbsp + 1 tsp)", "Kidney beans(1 can (19 oz))", "Large eggs(12)", "Lemons(2)",
    ]);
    await page.close();
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
