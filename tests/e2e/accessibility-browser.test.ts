/**
 * Every screen and dialog scanned by axe-core at the desktop width, the phone
 * width and the desktop window zoomed to 200 %: the empty library, the filled
 * library with its advanced filters and its sort menu open (serious findings
 * only: an open list hides the page), the recipe sheet with its menu and
 * dialogs, cook mode with its ingredients, a grocery list, the meal plan by
 * month and week with a day's detail, the menus with a recipe, the magazines
 * and the reader, the settings, the import page and the result of an import
 * with damaged entries. Any finding fails the test.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { strToU8 } from "fflate";
import { accessibilityFindings, type AccessibilityFinding } from "./accessibility";
import { paprikaRecipe, zipFiles } from "./importArchive";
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
  {
    title: "Shakshuka with Feta", rating: 8, totalTime: "35 min", tags: ["Breakfast", "eggs"], pictures: [20, 140],
    lines: ["1 (28 oz) can crushed tomatoes", "4 eggs", "1 onion, diced"],
    method: "<p>Soften the onion for 8 minutes.</p><p>Add the tomatoes and simmer 10 minutes.</p><p>Crack in the eggs.</p>",
  },
  { title: "Lentil Soup", rating: 6, totalTime: "45 min", tags: ["Dinner"], pictures: [40], lines: ["1 cup red lentils"], method: "<p>Simmer.</p>" },
  { title: "Tomato Salad", rating: 9, totalTime: "10 min", tags: ["Lunch"], lines: ["4 tomatoes"], method: "<p>Slice.</p>" },
];

const todayKey = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}-${String(now.getDate()).padStart(2, "0")}`;
};

let served: ServedPage;
const outside: string[] = [];
const shots = process.env["MORVEL_SCREENSHOTS"];
const pageErrors: string[] = [];

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "magazines-app"));
}, 120_000);

afterAll(async () => {
  await served?.close();
});

const widths = [
  { name: "desktop", viewport: { width: 1280, height: 800 }, hasTouch: false, deviceScaleFactor: 1 },
  { name: "phone", viewport: { width: 390, height: 844 }, hasTouch: true, deviceScaleFactor: 1 },
  // A 1280 by 800 window at 200 %: half as many CSS pixels, each drawn twice as large.
  { name: "zoomed", viewport: { width: 640, height: 400 }, hasTouch: false, deviceScaleFactor: 2 },
] as const;

describe.each(widths)("accessibility at the $name width", ({ name, viewport, hasTouch, deviceScaleFactor }) => {
  let profile: string;
  let context: BrowserContext;
  let page: Page;
  const findings: Record<string, AccessibilityFinding[]> = {};
  const scan = async (screen: string, { seriousOnly = false } = {}) => {
    const found = await accessibilityFindings(page);
    findings[screen] = seriousOnly ? found.filter((finding) => finding.impact === "serious" || finding.impact === "critical") : found;
    if (shots) await page.screenshot({ path: path.join(shots, `a11y-${screen.replaceAll(" ", "-")}-${name}.png`) });
  };

  beforeAll(async () => {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-a11y-"));
    ({ context, page } = await openAppProfile(profile, [served.origin], { outside, pageErrors }, { viewport, hasTouch, deviceScaleFactor }));
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
  });

  it("finds nothing on any screen", async () => {
    await page.goto(`${served.origin}/recipes`);
    await expect.poll(() => page.getByText("No recipes yet").isVisible(), { timeout: 20_000 }).toBe(true);
    await scan("empty library");

    await call(page, "addRecipes", recipes);
    await call(page, "waitForLibrary", recipes.length);
    await expect.poll(() => page.getByText("Shakshuka with Feta").first().isVisible()).toBe(true);
    await scan("library");
    await page.getByRole("button", { name: "Advanced filters" }).click();
    await expect.poll(() => page.locator('[data-slot="advanced-filter-panel"]').isVisible()).toBe(true);
    await scan("advanced filters");
    await page.getByRole("button", { name: "Advanced filters" }).click();
    // While the sort menu is open it hides the page from screen readers, as a modal list does, so
    // the page's main landmark and heading are not found then: only serious findings count. Phones have none.
    if (viewport.width >= 768) {
      await page.getByRole("combobox", { name: "Sort by" }).click();
      await expect.poll(() => page.getByRole("option", { name: "Recently Added" }).isVisible()).toBe(true);
      await scan("sort menu", { seriousOnly: true });
      await page.keyboard.press("Escape");
      await expect.poll(() => page.getByRole("listbox").count()).toBe(0);
    }

    await page.getByText("Shakshuka with Feta").first().click();
    const sheet = page.locator('[data-slot="sheet-content"]');
    await expect.poll(() => sheet.getByRole("button", { name: "Cook", exact: true }).isVisible(), { timeout: 10_000 }).toBe(true);
    await scan("recipe sheet");

    await sheet.getByRole("button", { name: "More options" }).click();
    await expect.poll(() => page.getByRole("menuitem", { name: "Copy as Text" }).isVisible()).toBe(true);
    await scan("more options menu");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("menu").count()).toBe(0);

    await sheet.getByRole("button", { name: "Add to grocery list" }).click();
    const toList = page.getByRole("dialog", { name: "Add to Grocery List" });
    await expect.poll(() => toList.getByRole("textbox", { name: "New list name" }).isVisible()).toBe(true);
    await scan("add to grocery list");
    await toList.getByRole("textbox", { name: "New list name" }).fill("Weekly Shop");
    await toList.getByRole("button", { name: "Create list" }).click();
    await expect.poll(() => toList.count()).toBe(0);

    // Today's dinner, so the plan's screens have a meal to show.
    await sheet.getByRole("button", { name: "Schedule on meal plan" }).click();
    const schedule = page.getByRole("dialog", { name: "Schedule on Meal Plan" });
    await expect.poll(() => schedule.locator('[data-slot="calendar-day"]').first().isVisible()).toBe(true);
    await scan("schedule dialog");
    await schedule.getByRole("button", { name: "Schedule", exact: true }).click();
    await expect.poll(() => schedule.count()).toBe(0);

    await sheet.getByRole("button", { name: "Cook", exact: true }).click();
    await expect.poll(() => page.getByText("Soften the onion", { exact: false }).first().isVisible()).toBe(true);
    await scan("cook mode");
    // Pressed with the pointer, which stays over it.
    await page.locator('[data-slot="cook-mode"] header').getByRole("button", { name: "Ingredients" }).click();
    await expect.poll(() => page.getByText("0/3 done").isVisible()).toBe(true);
    await scan("cook mode ingredients");
    await page.keyboard.press("Escape");
    if (hasTouch) await page.keyboard.press("Escape");
    await expect.poll(() => page.locator('[data-slot="cook-mode"]').count()).toBe(0);

    for (const [screen, route, ready] of [
      ["groceries", "/groceries", "Groceries"],
      ["meal plans", "/mealplans", "Meal Plans"],
      ["menus", "/menus", "Menus"],
      ["magazines", "/magazines", "Recently Added"],
      ["settings", "/settings", "Settings"],
      ["import page", "/import", "Import Failed"],
    ] as const) {
      await page.goto(`${served.origin}${route}`);
      await expect
        .poll(() => page.getByRole("heading", { name: ready, exact: true }).first().isVisible(), { timeout: 20_000, message: `${screen} shows "${ready}"` })
        .toBe(true);
      await scan(screen);
    }

    await page.goto(`${served.origin}/mealplans`);
    await page.getByRole("radio", { name: "Week view" }).click();
    await expect.poll(() => page.getByText("Shakshuka with Feta").first().isVisible()).toBe(true);
    await scan("meal plans week");
    await page.getByRole("button", { name: "Add meal" }).first().click();
    const mealPicker = page.getByRole("dialog", { name: "Add Recipe to Meal Plan" });
    await expect.poll(() => mealPicker.getByRole("button", { name: /^Lentil Soup/ }).isVisible()).toBe(true);
    await scan("meal plan picker");
    await page.keyboard.press("Escape");
    await expect.poll(() => mealPicker.count()).toBe(0);
    await page.getByRole("radio", { name: "Month view" }).click();
    // On the wide calendar a day opens its detail in a sheet; narrower, it is listed under the month.
    if (viewport.width >= 768) {
      await page.locator(`[data-date="${todayKey()}"]`).click();
      await expect.poll(() => page.getByRole("dialog", { name: "Day detail" }).isVisible()).toBe(true);
      await scan("day detail");
      await page.keyboard.press("Escape");
    }

    await page.goto(`${served.origin}/menus`);
    await page.getByRole("button", { name: "New Menu" }).click();
    await page.getByRole("textbox", { name: "Menu Name" }).fill("Sunday Lunch");
    await page.getByRole("button", { name: "Create Menu" }).click();
    // A new menu is shown at once.
    // On a phone the menu opens in a sheet that also carries a title for screen readers only.
    await expect.poll(() => page.getByRole("heading", { name: "Menu Details" }).locator("visible=true").first().isVisible()).toBe(true);
    // The sheet's title for screen readers counts as shown before the menu itself has loaded.
    await page.locator('[data-slot="menu-detail"]').getByRole("button", { name: "Add Recipe" }).first().waitFor();
    await scan("menu");
    await page.locator('[data-slot="menu-detail"]').getByRole("button", { name: "Add Recipe" }).first().click();
    const picker = page.getByRole("dialog", { name: "Add Recipe to Menu" });
    await picker.getByRole("button", { name: /^Tomato Salad/ }).click();
    await expect.poll(() => page.locator('[data-slot="menu-entry"]').count()).toBe(1);
    await scan("menu with a recipe");

    await page.goto(`${served.origin}/magazines`);
    await page.locator('[data-slot="magazine-card"]', { has: page.getByRole("heading", { name: "Recently Added", exact: true }) }).click();
    await expect.poll(() => page.locator('[data-slot="magazine-reader"]').isVisible()).toBe(true);
    await scan("magazine reader");

    // An import of a file with damaged entries: the result names them, in a box too small for all.
    await page.goto(`${served.origin}/recipes`);
    await page.getByRole("button", { name: "Import recipes" }).click();
    await page.getByRole("menuitem", { name: "Import File" }).click();
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByTestId("import-drop-zone").click()]);
    await chooser.setFiles({
      name: "Kitchen Notebook.paprikarecipes",
      mimeType: "application/octet-stream",
      buffer: zipFiles({
        "Pea Soup.paprikarecipe": paprikaRecipe({ name: "Pea Soup", ingredients: "500 g peas", directions: "Simmer." }),
        ...Object.fromEntries(["Smudged Page", "Torn Page", "Page the Dog Chewed", "Soup-Stained Page", "Page Lost Behind the Stove"].map((page) => [`${page}.paprikarecipe`, strToU8("this is not gzip")])),
      }),
    });
    await page.getByRole("button", { name: "Import", exact: true }).click();
    await expect.poll(() => page.getByText("Import Finished with Errors").isVisible(), { timeout: 30_000 }).toBe(true);
    await scan("import result with a failure");


    expect(findings).toEqual(Object.fromEntries(Object.keys(findings).map((screen) => [screen, []])));
    expect(pageErrors).toEqual([]);
    expect(outside).toEqual([]);
    // Above the waits inside it: a dozen screens, each given up to 20 s to show on a busy machine.
  }, 300_000);
});
