/**
 * Recipes in categories, in headless Chromium: an export file's categories
 * become categories (a name already there, in another case, is matched, not
 * made again); a recipe put in a second category from its sheet is found
 * under each in the sidebar and leaves one when its chip is removed. The
 * sheet with its chips passes the accessibility scan. Screenshots go to
 * MORVEL_SCREENSHOTS when set.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { accessibilityFindings } from "./accessibility";
import { openAppProfile } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { paprikaRecipe, zipFiles } from "./importArchive";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { shoot } from "./screenshots";

type Harness = { addCategory: (name: string, parentId?: string) => Promise<string> };
const call = harnessCaller<Harness>();

let served: ServedPage;
let profile: string;
let context: BrowserContext;
let page: Page;
const outside: string[] = [];
const pageErrors: string[] = [];
beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "frame-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-categories-"));
  ({ context, page } = await openAppProfile(profile, [served.origin], { outside, pageErrors }, { viewport: { width: 1280, height: 800 } }));
}, 120_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const sidebarCategories = () =>
  page.locator('[data-slot="sidebar"] [data-category-depth]').allTextContents();
const cards = () => page.locator('[data-slot="recipe-card"] h2').allTextContents();
const sheet = () => page.getByRole("dialog", { name: "Edit Recipe" });
const chips = () => sheet().locator('[data-slot="recipe-categories"] [data-slot="badge"]').allTextContents();

describe("recipes in categories", () => {
  it("makes an imported file's categories, and finds a recipe under each of its two categories", async () => {
    await page.goto(`${served.origin}/recipes`);
    await expect.poll(() => page.getByText("No recipes yet").isVisible(), { timeout: 20_000 }).toBe(true);
    await call(page, "addCategory", "dinner");

    await page.getByRole("button", { name: "Import File" }).first().click();
    const archive = zipFiles({
      "Tomato Soup.paprikarecipe": paprikaRecipe({ name: "Tomato Soup", categories: ["Soup", "Dinner"], ingredients: "6 tomatoes", directions: "Simmer." }),
      "Lemon Tart.paprikarecipe": paprikaRecipe({ name: "Lemon Tart", categories: ["Dessert"], ingredients: "3 lemons", directions: "Bake." }),
    });
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByTestId("import-drop-zone").click()]);
    await chooser.setFiles({ name: "Mine.paprikarecipes", mimeType: "application/octet-stream", buffer: archive });
    await page.getByRole("button", { name: "Import", exact: true }).click();
    await expect.poll(() => page.getByRole("button", { name: "Done" }).isVisible(), { timeout: 30_000 }).toBe(true);
    await page.getByRole("button", { name: "Done" }).click();

    // "Dinner" met the "dinner" already there; the other two were made.
    await expect.poll(sidebarCategories, { timeout: 10_000 }).toEqual(["Dessert", "Soup", "dinner"]);

    await page.locator('[data-slot="recipe-card"]', { hasText: "Lemon Tart" }).click();
    await expect.poll(chips, { timeout: 10_000 }).toEqual(["Dessert"]);
    await sheet().getByRole("button", { name: "Categories" }).click();
    await page.getByRole("checkbox", { name: "dinner" }).click();
    await expect.poll(chips).toEqual(["Dessert", "dinner"]);
    await shoot(page, "categories-picker-1280");
    expect(await accessibilityFindings(page)).toEqual([]);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("dialog", { name: "Pick categories" }).count()).toBe(0);
    await page.keyboard.press("Escape");
    await expect.poll(() => sheet().count()).toBe(0);

    const category = (name: string) => page.locator('[data-slot="sidebar"] [data-category-depth]', { hasText: name });
    await category("dinner").click();
    await expect.poll(cards).toEqual(["Lemon Tart", "Tomato Soup"]);
    await shoot(page, "categories-dinner-1280");
    await category("Dessert").click();
    await expect.poll(cards).toEqual(["Lemon Tart"]);

    // Taken out of "dinner" from its chip, the tart leaves that category only.
    await page.locator('[data-slot="recipe-card"]', { hasText: "Lemon Tart" }).click();
    await sheet().getByRole("button", { name: "Remove from dinner" }).click();
    await expect.poll(chips).toEqual(["Dessert"]);
    await page.keyboard.press("Escape");
    await expect.poll(() => sheet().count()).toBe(0);
    await category("dinner").click();
    await expect.poll(cards).toEqual(["Tomato Soup"]);

    expect(pageErrors).toEqual([]);
    expect(outside).toEqual([]);
  });
});
