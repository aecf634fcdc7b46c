/**
 * Meal plans and menus in headless Chromium: a recipe scheduled for dinner
 * from its sheet shows in the month and the week; "Add meal" and the picker add a second
 * meal; one is deleted; the month goes to a new grocery list whose items the
 * groceries screen shows; a menu "Dinner Party" gets a recipe under a course,
 * goes to a grocery list and is deleted. The phone width gets the compact
 * month, the picker as a bottom sheet and the menu in a sheet. Every week of a six-week
 * month shows in rows of equal height at 800x600, 1200x800 and 1400x900. Nothing leaves
 * 127.0.0.1 and no page error occurs.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openAppProfile } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { measureMonthSource, monthsFromToday, type MonthLayout } from "./monthLayout";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { shoot } from "./screenshots";

let served: ServedPage;
let profile: string;
const outside: string[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "planning-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-planning-profile-"));
}, 300_000);

afterAll(async () => {
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

interface Harness {
  seed(from: number, to: number): Promise<string[]>;
  waitForLibrary(count: number): Promise<void>;
  scheduleMeals(recipeIds: string[], year: number, month: number, count: number): Promise<number>;
  planCount(firstDay: string): Promise<number>;
}
const call = harnessCaller<Harness>();

const start = (width: number, height: number) =>
  openAppProfile(profile, [served.origin], { outside, pageErrors }, { viewport: { width, height } });

const todayKey = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}-${String(now.getDate()).padStart(2, "0")}`;
};
// Generous: the first answer of the store can take seconds on a busy machine.
const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 20_000 });
const day = (page: Page, key: string) => page.locator(`[data-date="${key}"]`);
const chips = (page: Page, key: string) => day(page, key).locator('[data-slot="meal-chip"]');

describe("meal plans and menus in a browser", () => {
  it("schedules, adds with the picker, deletes, sends a month and a menu to grocery lists", async () => {
    const { context, page } = await start(1200, 800);
    try {
      await page.goto(`${served.origin}/mealplans`);
      await page.waitForFunction(() => "harness" in window);
      const ids = await call(page, "seed", 0, 40);
      await call(page, "waitForLibrary", 40);
      const firstTitle = "Garlic chicken stew 1";
      const today = todayKey();

      // Schedule from the recipe's sheet: dinner today, as the dialog starts.
      await page.goto(`${served.origin}/recipes?recipeId=${ids[1]}`);
      await page.getByRole("button", { name: "Schedule on meal plan" }).click();
      const schedule = page.getByRole("dialog", { name: "Schedule on Meal Plan" });
      await poll(() => schedule.getByText(`Add “${firstTitle}” to your meal plan`).isVisible()).toBe(true);
      await schedule.getByRole("button", { name: "Schedule" }).click();
      await poll(() => page.getByText(`Scheduled "${firstTitle}" for dinner`).isVisible()).toBe(true);
      const longToday = new Date().toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric" });
      expect(await page.locator("[data-sonner-toast]").textContent()).toContain(longToday);
      await poll(() => schedule.count()).toBe(0);

      // The month shows it on today; so does the week.
      await page.goto(`${served.origin}/mealplans`);
      await poll(() => chips(page, today).allTextContents()).toEqual([`D${firstTitle}`]);
      await page.getByRole("radio", { name: "Week view" }).click();
      await poll(() => chips(page, today).allTextContents()).toEqual([`D${firstTitle}`]);
      await shoot(page, "week-1200");
      await page.getByRole("radio", { name: "Month view" }).click();

      // "Add meal" opens the picker; a search and a pick add a second meal.
      await day(page, today).hover();
      await day(page, today).getByRole("button", { name: "Add meal" }).click();
      const picker = page.getByRole("dialog", { name: "Add Recipe to Meal Plan" });
      await poll(() => picker.locator('[data-slot="picker-count"]').textContent()).toBe("40 recipes");
      await shoot(page, "picker-1200");
      await picker.getByRole("textbox", { name: "Search recipes" }).fill("salmon");
      await poll(() => picker.locator('[data-slot="picker-count"]').textContent()).toBe("15 recipes");
      await picker.getByRole("button", { name: /^Lemon salmon stew 12/ }).click();
      await poll(() => picker.count()).toBe(0);
      await poll(() => chips(page, today).allTextContents()).toEqual(["BLemon salmon stew 12", `D${firstTitle}`]);
      await shoot(page, "month-1200");

      // Delete the breakfast.
      await chips(page, today).first().hover();
      await chips(page, today).first().getByRole("button", { name: "Delete meal" }).click();
      await poll(() => chips(page, today).allTextContents()).toEqual([`D${firstTitle}`]);

      // The month to a new grocery list, seen on the groceries screen.
      await page.getByRole("button", { name: "Add to Grocery List" }).click();
      const toList = page.getByRole("dialog", { name: "Add to Grocery List" });
      await poll(() => toList.getByText("Add 2 ingredients from 1 scheduled recipes to a grocery list").isVisible()).toBe(true);
      expect(await toList.getByRole("listitem").allTextContents()).toEqual([firstTitle]);
      await toList.getByRole("textbox", { name: "New list name" }).fill("Week shop");
      await toList.getByRole("textbox", { name: "New list name" }).press("Enter");
      await poll(() => toList.count()).toBe(0);
      await page.goto(`${served.origin}/groceries`);
      await page.getByRole("button", { name: "Week shop" }).first().click();
      await expect
        .poll(async () => (await page.locator('[data-slot="grocery-item"]').allTextContents()).join(" | "))
        .toMatch(/Salmon.*\|.*Olive oil|Olive oil.*\|.*Salmon/i);

      // A menu with a recipe under a course, to a grocery list, then deleted.
      await page.goto(`${served.origin}/menus`);
      await poll(() => page.getByText("No menus yet").isVisible()).toBe(true);
      await page.getByRole("button", { name: "New Menu" }).click();
      const create = page.getByRole("dialog", { name: "Create New Menu" });
      await create.getByLabel("Menu Name").fill("Dinner Party");
      // The new menu is shown at once.
      await create.getByRole("button", { name: "Create Menu" }).click();
      await poll(() => page.getByText("No recipes in this menu yet").isVisible()).toBe(true);
      await page.locator('[data-slot="menu-detail"] header').getByRole("button", { name: "Add Recipe" }).click();
      const menuPicker = page.getByRole("dialog", { name: "Add Recipe to Menu" });
      await menuPicker.getByRole("combobox", { name: "Slot" }).click();
      await page.getByRole("option", { name: "Main" }).click();
      await menuPicker.getByRole("textbox", { name: "Search recipes" }).fill("honey chicken");
      await menuPicker.getByRole("button", { name: /^Honey chicken stew 2/ }).click();
      // Every course the detail shows, read at once: a failure says under which course the
      // recipe went, or that it never came.
      const courses = () =>
        page.locator('[data-slot="menu-detail"] [data-course]').evaluateAll((sections) =>
          sections.map((section) => `${section.getAttribute("data-course")}: ${section.textContent}`),
        );
      await poll(courses).toEqual([expect.stringMatching(/^Main: .*Honey chicken stew 2/)]);
      await poll(() => page.locator('[data-slot="menu-card"]').textContent()).toContain("1 recipe");
      expect(await page.locator('[data-slot="menu-detail"] header').textContent()).toContain("1 recipe");
      await shoot(page, "menus-1200");
      await page.getByRole("button", { name: "To Grocery" }).click();
      const menuToList = page.getByRole("dialog", { name: "Add to Grocery List" });
      await poll(() => menuToList.getByText("Add 2 ingredients from 1 recipes to a grocery list").isVisible()).toBe(true);
      await menuToList.getByRole("button", { name: "Week shop" }).click();
      await poll(() => menuToList.count()).toBe(0);
      await page.getByRole("button", { name: "Delete menu" }).click();
      await poll(() => page.getByText("Select a menu to view").isVisible()).toBe(true);
      await poll(() => page.getByText("No menus yet").isVisible()).toBe(true);

      // The menu's lines reached the same list: the olive oil of both recipes merged.
      await page.goto(`${served.origin}/groceries`);
      await page.getByRole("button", { name: "Week shop" }).first().click();
      await poll(() => page.locator('[data-slot="grocery-item"]', { hasText: "Olive oil" }).textContent()).toContain("2 tbsp");
      await poll(() => page.locator('[data-slot="grocery-item"]', { hasText: "Lentil" }).count()).toBe(1);
    } finally {
      await context.close();
    }
  });

  it("at phone width: the compact month with the day's list, the picker as a bottom sheet, a menu in a sheet", async () => {
    const { context, page } = await start(390, 844);
    try {
      await page.goto(`${served.origin}/mealplans`);
      const today = todayKey();
      await poll(() => page.getByText("Tap a day above, then add a recipe").isVisible().catch(() => false)).toBe(false);
      await poll(() => page.locator('[data-slot="selected-day-meals"] [data-slot="planned-meal"]').count()).toBe(1);
      expect(await day(page, today).getAttribute("aria-pressed")).toBe("false");
      await shoot(page, "month-390");
      await page.locator('[data-slot="selected-day-meals"]').getByRole("button", { name: "Add" }).click();
      const picker = page.getByRole("dialog", { name: "Add Recipe to Meal Plan" });
      await poll(() => picker.getAttribute("data-side")).toBe("bottom");
      await poll(() => picker.locator('[data-slot="picker-count"]').textContent()).toBe("40 recipes");
      await shoot(page, "picker-390");
      await page.keyboard.press("Escape");
      await page.getByRole("radio", { name: "Week view" }).click();
      await poll(() => chips(page, today).count()).toBe(1);
      await shoot(page, "week-390");

      // Showing a month makes its plan once; coming back to it makes no other.
      await page.getByRole("radio", { name: "Month view" }).click();
      const now = new Date();
      const next = new Date(now.getFullYear(), now.getMonth() + 1, 1);
      const nextKey = `${next.getFullYear()}-${String(next.getMonth() + 1).padStart(2, "0")}-01`;
      expect(await call(page, "planCount", nextKey)).toBe(0);
      for (const step of ["Next month", "Previous month", "Next month"]) {
        await page.getByRole("button", { name: step }).click();
        await poll(() => page.locator('[data-slot="calendar-title"]').textContent()).toBe(
          (step === "Next month" ? next : now).toLocaleDateString("en-US", { month: "long", year: "numeric" }),
        );
      }
      await poll(() => call(page, "planCount", nextKey)).toBe(1);

      await page.goto(`${served.origin}/menus`);
      await page.getByRole("button", { name: "New Menu" }).click();
      const create = page.getByRole("dialog", { name: "Create New Menu" });
      await create.getByLabel("Menu Name").fill("Sunday Lunch with a long name that needs cutting short");
      await create.getByLabel("Occasion (optional)").fill("Family");
      await create.getByRole("button", { name: "Create Menu" }).click();
      const sheet = page.getByRole("dialog", { name: "Menu Details" });
      await poll(() => sheet.getByText("0 recipes").isVisible()).toBe(true);
      expect(await sheet.getByRole("button", { name: "To Grocery" }).isDisabled()).toBe(true);
      await shoot(page, "menus-390");
      await sheet.getByRole("button", { name: "Delete menu" }).click();
      await poll(() => sheet.count()).toBe(0);
      await poll(() => page.getByText("No menus yet").isVisible()).toBe(true);
    } finally {
      await context.close();
    }
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
  it("shows every week of the month in rows of equal height, the page scrolling when it must", async () => {
    const { context, page } = await start(1200, 800);
    try {
      await page.goto(`${served.origin}/mealplans`);
      const title = page.locator('[data-slot="calendar-title"]');
      const label = (year: number, month: number) =>
        new Date(year, month, 1).toLocaleDateString("en-US", { month: "long", year: "numeric" });
      // One step toward the month at a time, reading where the screen is before each: a
      // change of width class may start it afresh on today's month at any moment.
      const showMonth = async (year: number, month: number) => {
        const wanted = label(year, month);
        await expect.poll(
          async () => {
            const shown = await title.textContent();
            if (shown === wanted) return shown;
            const now = new Date();
            const offset = Array.from({ length: 121 }, (_, i) => i - 60).find((k) => label(now.getFullYear(), now.getMonth() + k) === shown);
            if (offset === undefined) return shown;
            const away = monthsFromToday(year, month) - offset;
            await page.getByRole("button", { name: away > 0 ? "Next month" : "Previous month" }).click();
            return title.textContent();
          },
          { timeout: 60_000 },
        ).toBe(wanted);
      };
      const measure = (dayKey: string) => page.evaluate(`(${measureMonthSource})(${JSON.stringify(dayKey)})`) as Promise<MonthLayout>;
      const spread = (heights: number[]) => Math.max(...heights) - Math.min(...heights);
      // The month and the width read in one go: a late change of width class may put today's
      // month back between walking to the month and measuring it.
      const monthAt = async (year: number, month: number, dayKey: string, width: number) => {
        let layout: MonthLayout | undefined;
        await expect
          .poll(
            async () => {
              await showMonth(year, month);
              layout = await measure(dayKey).catch(() => undefined);
              return layout && layout.title === label(year, month) ? layout.width : undefined;
            },
            { timeout: 60_000 },
          )
          .toBe(width);
        return layout!;
      };

      // A new size reaches the screen's width class through media queries, by the next frames.
      const resize = async (width: number, height: number) => {
        await page.setViewportSize({ width, height });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      };

      // January 2027 begins on a Friday: six weeks, the 31st alone on the last. (A change of
      // the layout's width class starts the screen afresh on today's month.)
      for (const [width, height] of [[800, 600], [1200, 800], [1400, 900]] as const) {
        await resize(width, height);
        const layout = await monthAt(2027, 0, "2027-01-31", width);
        expect(layout.rowHeights).toHaveLength(6);
        expect(spread(layout.rowHeights)).toBeLessThanOrEqual(1);
        expect(layout.cardHoldsAll).toBe(true);
        expect(layout.dayShown).toBe(true);
        if (width === 1200) await shoot(page, "month-january-2027-1200");
      }
      // February 2027 begins on a Monday: five weeks, the last as tall as the others.
      for (const [width, height] of [[1200, 800], [1400, 900]] as const) {
        await resize(width, height);
        const layout = await monthAt(2027, 1, "2027-02-28", width);
        expect(layout.rowHeights).toHaveLength(5);
        expect(spread(layout.rowHeights)).toBeLessThanOrEqual(1);
        expect(layout.cardHoldsAll).toBe(true);
        expect(layout.dayShown).toBe(true);
      }
    } finally {
      await context.close();
    }
  });
});
