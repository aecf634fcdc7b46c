/**
 * The recipes screen in headless Chromium with 3,000 stored recipes: the
 * grid keeps few cards in the page while it scrolls to the last title; a
 * search finds a word inside a method; a quick filter, sorting by rating and
 * the list view; a sidebar category narrows the list and survives a restart;
 * the empty and filtered-empty texts; the phone width's chips and add button;
 * the tablet width's add button; the header's import menu at every width; a tag added to a
 * recipe while the advanced filters are open joins their tag list.
 * Nothing leaves 127.0.0.1 and no page error occurs.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openAppProfile } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { screenshot } from "./screenshots";
import { sunDriedTitle } from "./recipes-app/recipeLibrary";

const count = 3000;
// A busy machine may take seconds to start the page or to store a library.
const within = { timeout: 20_000 };
let served: ServedPage;
let profile: string;
const outside: string[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "recipes-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-recipes-profile-"));
}, 300_000);

afterAll(async () => {
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

interface Harness {
  seed(from: number, to: number, batchSize?: number): Promise<string[]>;
  waitForLibrary(count: number): Promise<void>;
  libraryTitles(): string[];
  categoryWith(name: string, titles: string[]): Promise<string>;
  tagRecipe(title: string, tag: string): Promise<void>;
}
const call = harnessCaller<Harness>();

const start = (width: number, height: number) =>
  openAppProfile(profile, [served.origin], { outside, pageErrors }, { viewport: { width, height } });

const cards = (page: Page) => page.locator('[data-slot="recipe-card"], [data-slot="recipe-card-skeleton"]');
const shownCount = (page: Page) => page.locator('[data-slot="recipe-count"]').textContent();
// A test that ends right after "Add recipe" may or may not leave its new recipe stored (the page
// closes with the write under way), so the tests after it wait for the seeded library or more.
const shownAtLeast = async (page: Page) => {
  const [, shown] = /^(\d+) recipes$/.exec((await shownCount(page)) ?? "") ?? [];
  return shown !== undefined && Number(shown) >= count;
};
const search = (page: Page) => page.getByRole("searchbox", { name: "Search recipes" });
const cardTitles = (page: Page) => page.locator('[data-slot="recipe-card"] h2').allTextContents();

/** Scrolls the screen's scroll container by `by` pixels, or to the end; tells whether it reached the end. */
const scroll = (page: Page, by: number | "end") =>
  page.evaluate((step) => {
    let at: HTMLElement | null = document.querySelector<HTMLElement>('[data-slot="recipes-page"]')!.parentElement;
    while (at && !/(auto|scroll)/.test(getComputedStyle(at).overflowY)) at = at.parentElement;
    const scroller = at!;
    scroller.scrollTop = step === "end" ? scroller.scrollHeight : scroller.scrollTop + step;
    return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2;
  }, by);

describe("the recipes screen in a browser", () => {
  it("shows, searches, filters, sorts and narrows a library of 3,000 recipes", async () => {
    let { context, page } = await start(1200, 800);
    let categoryId: string;
    try {
      await page.goto(`${served.origin}/recipes`);
      await expect.poll(() => page.getByRole("heading", { name: "No recipes yet" }).isVisible(), within).toBe(true);
      expect(await page.getByText("Get started by adding your first recipe or importing from another app").isVisible()).toBe(true);
      expect(await page.getByRole("button", { name: "Add Recipe" }).count()).toBe(2); // the sidebar's and the empty screen's

      // The whole library in one transaction: its batches would only add waits.
      await call(page, "seed", 0, count, count);
      await call(page, "waitForLibrary", count);
      await expect.poll(() => shownCount(page), within).toBe(`${count} recipes`);

      // The whole way down, never 100 cards in the page; the last title in the collation's order shows.
      const titles = await call(page, "libraryTitles");
      const lastTitle = [...titles].sort((a, b) => a.localeCompare(b)).at(-1)!;
      let most = 0;
      for (let end = false; !end; ) {
        end = await scroll(page, 1500);
        // The list draws what the scroll shows in the next frames.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        most = Math.max(most, await cards(page).count());
      }
      await expect.poll(() => cardTitles(page), within).toContain(lastTitle);
      most = Math.max(most, await cards(page).count());
      expect(most).toBeGreaterThan(8);
      expect(most).toBeLessThan(100);
      await scroll(page, -1e9);

      // A word inside a method.
      await search(page).fill("tomat");
      await expect.poll(() => shownCount(page), within).toBe("1 recipe");
      expect(await cardTitles(page)).toEqual([sunDriedTitle]);

      // Suggestions: up to five titles, and choosing one searches for it.
      await search(page).fill("Zesty salmon");
      const suggestions = page.getByRole("listbox", { name: "Suggestions" }).getByRole("option");
      await expect.poll(() => suggestions.count(), within).toBe(5);
      const suggested = (await suggestions.first().textContent())!;
      await suggestions.first().getByRole("button").click();
      expect(await search(page).inputValue()).toBe(suggested);
      await expect.poll(() => cardTitles(page), within).toContain(suggested);

      // The clear button empties the search; "High Rated" keeps ratings of 8 and more.
      await page.getByRole("button", { name: "Clear search" }).click();
      await expect.poll(() => shownCount(page), within).toBe(`${count} recipes`);
      await page.getByRole("button", { name: "High Rated" }).click();
      const highRated = Array.from({ length: count }, (_, i) => i % 11).filter((rating) => rating >= 8).length;
      await expect.poll(() => shownCount(page), within).toBe(`${highRated} recipes`);

      // Sorted by rating, best first: the first cards are rated 10.
      await page.getByRole("combobox", { name: "Sort by" }).click();
      await page.getByRole("option", { name: "Rating" }).click();
      await expect.poll(() => page.locator('[data-slot="recipe-card"] [data-slot="rating-stars"] span').first().textContent(), within).toBe("10/10");
      await expect.poll(() => page.getByRole("button", { name: "Descending" }).isVisible(), within).toBe(true);

      // The list view: rows, not cards.
      await page.getByRole("radio", { name: "List view" }).click();
      await expect.poll(() => page.locator('[data-slot="recipe-row"]').count(), within).toBeGreaterThan(5);
      expect(await cards(page).count()).toBe(0);
      await page.getByRole("radio", { name: "Grid view" }).click();
      await page.getByRole("button", { name: "High Rated" }).click();

      // Nothing matches: the filtered-empty text, and "Clear Filters" brings everything back.
      await search(page).fill("zzqqxx");
      await expect.poll(() => page.getByRole("heading", { name: "No matching recipes" }).isVisible(), within).toBe(true);
      expect(await page.getByText("Try adjusting your search or filters to find what you're looking for").isVisible()).toBe(true);
      await page.getByRole("button", { name: "Clear Filters" }).click();
      await expect.poll(() => shownCount(page), within).toBe(`${count} recipes`);
      expect(await search(page).inputValue()).toBe("");

      // A category of the sidebar narrows the list to its linked recipes.
      const linked = titles.slice(100, 103);
      categoryId = await call(page, "categoryWith", "Weeknight", linked);
      await page.locator('[data-slot="sidebar"]').getByText("Weeknight").click();
      await page.waitForURL(`${served.origin}/recipes?category=${categoryId}`);
      await expect.poll(() => shownCount(page), within).toBe("3 recipes");
      expect((await cardTitles(page)).sort()).toEqual([...linked].sort());
    } finally {
      await context.close();
    }

    // A restart opens the same category, then the phone width shows the chips and the add button.
    ({ context, page } = await start(390, 844));
    try {
      await page.goto(`${served.origin}/`);
      await page.waitForURL(`${served.origin}/recipes?category=${categoryId}`);
      await expect.poll(() => shownCount(page), { timeout: 30_000 }).toBe("3 recipes");
      const chips = page.getByRole("group", { name: "Categories" });
      expect(await chips.getByRole("button", { name: "Weeknight" }).getAttribute("aria-pressed")).toBe("true");
      expect(await page.getByRole("button", { name: "Add recipe" }).isVisible()).toBe(true);
      await expect.poll(() => cardTitles(page), { timeout: 30_000 }).toHaveLength(3);
      await screenshot(page, "recipes-phone.png");
      await chips.getByRole("button", { name: "All" }).click();
      await page.waitForURL(`${served.origin}/recipes`);
      await expect.poll(() => shownCount(page), { timeout: 30_000 }).toBe(`${count} recipes`);
      await page.getByRole("button", { name: "Add recipe" }).click();
      await page.waitForURL(/\/recipes\?recipeId=[\w-]{22}$/);
    } finally {
      await context.close();
    }
  }, 600_000);

  // Without the sidebar the floating button is the only way to add a recipe.
  it.each([
    ["a tablet's width", 800, 600, 1],
    ["a desktop's width, where the sidebar adds", 1200, 800, 0],
  ])("on %s the filled library offers its add controls", async (_, width, height, floating) => {
    const { context, page } = await start(width, height);
    try {
      await page.goto(`${served.origin}/recipes`);
      await expect.poll(() => shownAtLeast(page), { timeout: 30_000 }).toBe(true);
      const add = page.getByRole("button", { name: "Add recipe", exact: true });
      expect(await add.count()).toBe(floating);
      if (floating === 0) {
        expect(await page.locator('[data-slot="sidebar"]').getByRole("button", { name: "Add Recipe" }).isVisible()).toBe(true);
        return;
      }
      expect(await add.isVisible()).toBe(true);
      await screenshot(page, "recipes-tablet.png");
      await add.click();
      await page.waitForURL(/\/recipes\?recipeId=[\w-]{22}$/);
    } finally {
      await context.close();
    }
  }, 300_000);

  it("lists a tag added to a recipe in the advanced filters already open", async () => {
    const { context, page } = await start(1200, 800);
    try {
      await page.goto(`${served.origin}/recipes`);
      await expect.poll(() => shownAtLeast(page), { timeout: 30_000 }).toBe(true);
      await page.getByRole("button", { name: "Advanced filters" }).click();
      const tagList = page.getByPlaceholder("Search tags...");
      await page.getByRole("button", { name: "Select tags..." }).click();
      await tagList.fill("Picnic");
      await expect.poll(() => page.getByText("No tags found.").isVisible(), within).toBe(true);
      await page.keyboard.press("Escape");

      // The library keeps its number of recipes: only the new tag tells it changed.
      const [title] = await call(page, "libraryTitles");
      await call(page, "tagRecipe", title!, "Picnic basket");
      await page.getByRole("button", { name: "Select tags..." }).click();
      await tagList.fill("Picnic");
      await expect.poll(() => page.getByRole("option", { name: "Picnic basket" }).isVisible(), within).toBe(true);
      await page.screenshot({ path: path.join(os.tmpdir(), "recipes-advanced-tags.png") });
    } finally {
      await context.close();
    }
  }, 300_000);

  it("answers a search typed right after a restart with its matches, never with none", async () => {
    const { context, page } = await start(1200, 800);
    try {
      // Every count the header shows and whether the no-match text ever appears, from the first paint on.
      await context.addInitScript(() => {
        const seen: string[] = [];
        let indexing = false;
        Object.assign(window, { searchSeen: seen, searchIndexingSeen: () => indexing });
        new MutationObserver(() => {
          const count = document.querySelector('[data-slot="recipe-count"]')?.textContent;
          if (count && seen.at(-1) !== count) seen.push(count);
          if ([...document.querySelectorAll("h2")].some((heading) => heading.textContent === "No matching recipes")) seen.push("no match");
          if (document.querySelector('[data-slot="search-index-status"]')) indexing = true;
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      await page.goto(`${served.origin}/recipes`);
      await search(page).fill("tomat");
      await expect.poll(() => cardTitles(page), within).toEqual([sunDriedTitle]);
      await expect.poll(() => page.locator('[data-slot="search-index-status"]').count(), { timeout: 60_000 }).toBe(0);
      expect(await shownCount(page)).toBe("1 recipe");
      const seen = await page.evaluate(() => (window as unknown as { searchSeen: string[] }).searchSeen);
      expect(seen).not.toContain("0 recipes");
      expect(seen).not.toContain("no match");
      expect(seen.at(-1)).toBe("1 recipe");
    } finally {
      await context.close();
    }
  }, 120_000);

  // A sheet leaves the address only once it has slid out; a card clicked before then was lost.
  it.each([
    ["the next card", 1],
    ["the same card again", 0],
  ])("a click on %s while a sheet slides out opens that recipe", async (_, next) => {
    const { context, page } = await start(1200, 800);
    try {
      await page.goto(`${served.origin}/recipes`);
      await expect.poll(() => shownAtLeast(page), { timeout: 60_000 }).toBe(true);
      const titles = await cardTitles(page);
      const sheetTitle = page.locator('[data-slot="sheet-content"] textarea[aria-label="Recipe Title"]');
      await page.locator('[data-slot="recipe-card"]').first().click();
      await expect.poll(() => sheetTitle.inputValue(), { timeout: 60_000 }).toBe(titles[0]);
      // The card is clicked from inside the page the moment the sheet starts to slide out: a wait
      // from outside it polls, and on a busy machine can miss the slide-out altogether. Straight
      // through the closing sheet's overlay, as a quick cook's click lands once it has faded.
      await page.evaluate((index) => {
        const clicked = new Promise<void>((resolve) => {
          const observer = new MutationObserver(() => {
            if (!document.querySelector('[data-slot="sheet-content"][data-state="closed"]')) return;
            observer.disconnect();
            document.querySelectorAll<HTMLElement>('[data-slot="recipe-card"]')[index]!.click();
            resolve();
          });
          observer.observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-state"] });
        });
        Object.assign(window, { cardClicked: clicked });
      }, next);
      await page.keyboard.press("Escape");
      await page.evaluate(() => (window as unknown as { cardClicked: Promise<void> }).cardClicked);
      await expect.poll(() => sheetTitle.inputValue().catch(() => "no sheet"), { timeout: 60_000 }).toBe(titles[next]);
      // A timer set now for the slide-out's 300 ms runs after the closed sheet's own, set
      // earlier: by then that sheet has done all it will to the address.
      const address = await page.evaluate(() => new Promise<string>((resolve) => setTimeout(() => resolve(location.href), 300)));
      expect(new URL(address).searchParams.get("recipeId")).not.toBeNull();
      await expect.poll(() => sheetTitle.inputValue().catch(() => "no sheet"), { timeout: 60_000 }).toBe(titles[next]);
    } finally {
      await context.close();
    }
  }, 300_000);

  it.each([
    ["a phone's", 390, 844],
    ["a tablet's", 800, 600],
    ["a desktop's", 1200, 800],
  ])("at %s width the filled library's header opens Import File", async (_, width, height) => {
    const { context, page } = await start(width, height);
    try {
      await page.goto(`${served.origin}/recipes`);
      await expect.poll(() => shownAtLeast(page), { timeout: 30_000 }).toBe(true);
      const importMenu = page.getByRole("button", { name: "Import recipes" });
      expect(await importMenu.isVisible()).toBe(true);
      await importMenu.click();
      // Fetching a page from any site needs the desktop window, so a browser offers files only.
      expect(await page.getByRole("menuitem").allTextContents()).toEqual(["Import File"]);
      await screenshot(page, `recipes-import-menu-${width}.png`);
      await page.getByRole("menuitem", { name: "Import File" }).click();
      await expect.poll(() => page.getByRole("dialog").getByText("Import Recipes", { exact: true }).isVisible(), within).toBe(true);
    } finally {
      await context.close();
    }
  }, 300_000);

  it("sent nothing beyond 127.0.0.1 and raised no page error", () => {
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
