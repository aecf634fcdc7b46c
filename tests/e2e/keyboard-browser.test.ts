/**
 * The main journey by keyboard alone, in headless Chromium: the skip link
 * reaches the search field; Enter on a card opens its recipe with the focus in
 * the sheet, Tab stays in the sheet, the arrow keys, Home and End set the
 * rating, Escape gives the focus back to the card; a card's own rating takes
 * the arrow keys without opening the recipe; cook mode lets Tab reach only the
 * shown step's chips and its own buttons, each chip showing a focus ring, and
 * its step dots are one stop that the arrow keys, Home and End move within; a
 * ring shows on the picture tile, the method and line editors, a grocery
 * list's name, an aisle's header and the plan's "Add meal"; Escape in the line
 * editor leaves the editor, not the sheet; in the method's lists Tab and
 * Shift+Tab indent and outdent with the focus kept, and Escape, then Tab,
 * moves on; the focus comes back to what opened a tag's input, a menu's
 * recipe picker and an aisle's choice; Tab leaves the tag lists, whose search
 * shows a ring; the sliders read as shown; and at 800 px the sheet has a
 * visible "Close recipe" control.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { animationsEnded } from "./accessibility";
import { openAppProfile } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import type { TypedRecipe } from "./magazines-app/page";
import { screenshot, screenshotsWanted } from "./screenshots";

type Harness = {
  addRecipes: (recipes: TypedRecipe[]) => Promise<string[]>;
  waitForLibrary: (count: number) => Promise<void>;
};
const call = harnessCaller<Harness>();

const recipes: TypedRecipe[] = [
  {
    title: "Shakshuka with Feta", rating: 8, lines: ["1 (28 oz) can crushed tomatoes", "4 eggs", "1 onion, diced"],
    method: "<p>Soften the onion for 8 minutes.</p><p>Add the tomatoes and simmer 10 minutes.</p><p>Crack in the eggs.</p>",
  },
  {
    title: "Lentil Soup", rating: 6, lines: ["1 cup red lentils"], tags: ["Dinner"],
    method: "<p>Rinse the lentils.</p><p>Soften the onion.</p><p>Add the lentils.</p><p>Simmer 20 minutes.</p><p>Season.</p>",
  },
  { title: "Tomato Salad", rating: 9, lines: ["4 tomatoes"], tags: ["Lunch", "Quick"], method: "<p>Slice.</p>" },
  {
    title: "Roast Chicken", rating: 7, lines: ["1 chicken"],
    method: "<ul><li><p>Roast for 1 hour 15 minutes.</p></li><li><p>Rest for 10 minutes.</p></li></ul><p>Carve.</p>",
  },
];

let served: ServedPage;
const outside: string[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "magazines-app"));
}, 120_000);

afterAll(async () => {
  await served?.close();
});

/** What has the focus, as a keyboard user would hear it, and where it sits. */
interface Focused {
  readonly tag: string;
  readonly name: string;
  readonly slot: string | null;
  readonly inDialog: string | null;
  readonly inCookMode: boolean;
  /** The step page it is on, when it is in cook mode's step strip. */
  readonly step: number | null;
}

const focused = (page: Page): Promise<Focused> =>
  page.evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    if (!element || element === document.body) return { tag: "body", name: "", slot: null, inDialog: null, inCookMode: false, step: null };
    const dialog = element.closest('[role="dialog"]');
    const pages = [...document.querySelectorAll('[data-slot="step-page"]')];
    const stepPage = element.closest('[data-slot="step-page"]');
    return {
      tag: element.tagName.toLowerCase(),
      name: (element.getAttribute("aria-label") ?? element.getAttribute("placeholder") ?? element.textContent ?? "").trim(),
      slot: element.getAttribute("data-slot"),
      inDialog: dialog ? (dialog.getAttribute("aria-label") ?? dialog.querySelector("h2")?.textContent ?? "dialog") : null,
      inCookMode: element.closest('[data-slot="cook-mode"]') !== null,
      step: stepPage ? pages.indexOf(stepPage) : null,
    };
  });

/** Presses Tab until `wanted` holds for the focus, giving every focus passed on the way (the last one included). */
const tabUntil = async (page: Page, wanted: (focus: Focused) => boolean, most = 40, key = "Tab"): Promise<Focused[]> => {
  const passed: Focused[] = [];
  for (let press = 0; press < most; press++) {
    await page.keyboard.press(key);
    const focus = await focused(page);
    passed.push(focus);
    if (wanted(focus)) return passed;
  }
  throw new Error(`not reached in ${most} presses of ${key}: ${JSON.stringify(passed.map((f) => f.name))}`);
};

const open = async (width: number): Promise<{ context: BrowserContext; page: Page; profile: string }> => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-keys-"));
  const { context, page } = await openAppProfile(profile, [served.origin], { outside, pageErrors }, { viewport: { width, height: 800 } });
  await page.goto(`${served.origin}/recipes`);
  await expect.poll(() => page.getByText("No recipes yet").isVisible()).toBe(true);
  await call(page, "addRecipes", recipes);
  await call(page, "waitForLibrary", recipes.length);
  await expect.poll(() => page.locator('[data-slot="recipe-card"]').count()).toBe(recipes.length);
  return { context, page, profile };
};

const close = async ({ context, profile }: { context: BrowserContext; profile: string }) => {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
};

const sheet = (page: Page) => page.locator('[data-slot="sheet-content"]');

/**
 * Whether the focused control, or the frame `around` it, shows a ring: a box
 * shadow or an outline, and the control not see-through.
 */
const ringShown = (page: Page, around?: string): Promise<boolean> =>
  page.evaluate((selector) => {
    const focus = document.activeElement as HTMLElement | null;
    const element = selector ? focus?.closest<HTMLElement>(selector) : focus;
    if (!element) return false;
    const style = getComputedStyle(element);
    const drawn = style.boxShadow !== "none" || (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0);
    return drawn && parseFloat(style.opacity) === 1;
  }, around);
const card = (page: Page, title: string) => page.locator('[data-slot="recipe-card"]').filter({ hasText: title });
const isCard = (title: string) => (focus: Focused) => focus.slot === "recipe-card" && focus.name.includes(title);

describe("by keyboard alone", () => {
  it("skips to the search, opens a recipe from its card, keeps Tab in the sheet, rates it and returns to the card", async () => {
    const opened = await open(1280);
    const { page } = opened;
    try {
      // The first Tab shows the skip link; Enter on it lands in the search field.
      await page.keyboard.press("Tab");
      const skip = page.getByRole("link", { name: "Skip to main content" });
      await expect.poll(() => skip.evaluate((link) => link === document.activeElement)).toBe(true);
      const skipBox = (await skip.boundingBox())!;
      expect(skipBox.width).toBeGreaterThan(40);
      expect(skipBox.y).toBeGreaterThanOrEqual(0);
      await screenshot(page, "keyboard-skip-link-1280.png");
      await page.keyboard.press("Enter");
      expect(await focused(page)).toMatchObject({ tag: "input", name: "Search recipes" });

      // The card takes the arrow keys for its own rating, and does not open.
      await tabUntil(page, isCard("Lentil Soup"));
      const cardStars = card(page, "Lentil Soup").getByRole("slider", { name: "Rating" });
      await page.keyboard.press("Tab");
      expect(await cardStars.evaluate((stars) => stars === document.activeElement)).toBe(true);
      await page.keyboard.press("ArrowLeft");
      await expect.poll(() => cardStars.getAttribute("aria-valuenow")).toBe("5");
      expect(page.url()).not.toContain("recipeId");

      // Enter on the card opens the sheet with the focus on its title.
      await page.keyboard.press("Shift+Tab");
      expect(await focused(page)).toMatchObject({ slot: "recipe-card" });
      await page.keyboard.press("Enter");
      await page.waitForURL((url) => url.searchParams.has("recipeId"));
      const title = sheet(page).locator('textarea[aria-label="Recipe Title"]');
      await expect.poll(() => title.evaluate((field) => field === document.activeElement)).toBe(true);
      expect(await title.inputValue()).toBe("Lentil Soup");
      expect(await sheet(page).getAttribute("aria-modal")).toBe("true");
      await screenshot(page, "keyboard-sheet-focused-1280.png");

      // Tab walks the sheet and comes round to the title, never leaving the sheet.
      const round = await tabUntil(page, (focus) => focus.name === "Recipe Title", 60);
      expect(round.length).toBeGreaterThan(5);
      expect(round.filter((focus) => focus.inDialog === null)).toEqual([]);
      expect(round.map((focus) => focus.name)).toEqual(expect.arrayContaining(["Cook", "Rating", "Description", "Ingredients"]));

      // The rating: arrow keys step it, Home and End go to either end, each change stored at once.
      await tabUntil(page, (focus) => focus.name === "Rating");
      const stars = sheet(page).getByRole("slider", { name: "Rating" });
      expect(await stars.getAttribute("aria-valuenow")).toBe("5");
      for (const [key, value] of [["ArrowRight", "6"], ["ArrowRight", "7"], ["ArrowUp", "8"], ["Home", "0"], ["End", "10"], ["ArrowLeft", "9"], ["ArrowDown", "8"]]) {
        await page.keyboard.press(key!);
        await expect.poll(() => stars.getAttribute("aria-valuenow"), { message: key }).toBe(value);
        expect(await stars.getAttribute("aria-valuetext")).toBe(`${value} out of 10`);
      }
      await screenshot(page, "keyboard-sheet-rating-1280.png");

      // A dialog the sheet opens holds the focus in turn; its Escape closes only it and gives the focus back to its button.
      for (const [button, dialogTitle] of [["Add to grocery list", "Add to Grocery List"], ["Schedule on meal plan", "Schedule on Meal Plan"]] as const) {
        await tabUntil(page, (focus) => focus.name === button, 60);
        await page.keyboard.press("Enter");
        const dialog = page.getByRole("dialog", { name: dialogTitle });
        await expect.poll(() => dialog.getAttribute("aria-modal")).toBe("true");
        await expect.poll(async () => (await focused(page)).inDialog, { message: button }).toBe(dialogTitle);
        const walked: Focused[] = [];
        for (let press = 0; press < 12; press++) {
          await page.keyboard.press("Tab");
          walked.push(await focused(page));
        }
        expect(walked.filter((focus) => focus.inDialog !== dialogTitle), button).toEqual([]);
        await page.keyboard.press("Escape");
        await expect.poll(() => dialog.count()).toBe(0);
        await expect.poll(async () => (await focused(page)).name, { message: button }).toBe(button);
        expect(await sheet(page).count()).toBe(1);
      }

      // Escape closes the sheet and gives the focus back to the card that opened it.
      await page.keyboard.press("Escape");
      await page.waitForURL((url) => !url.searchParams.has("recipeId"));
      await expect.poll(() => focused(page)).toMatchObject({ slot: "recipe-card", name: expect.stringContaining("Lentil Soup") });
      await expect.poll(() => cardStars.getAttribute("aria-valuenow")).toBe("8");
      await screenshot(page, "keyboard-back-on-card-1280.png");
    } finally {
      await close(opened);
    }
  });

  it("lets Tab reach only the shown step in cook mode, with a ring on a focused chip, and gives the focus back to Cook", async () => {
    const opened = await open(1280);
    const { page } = opened;
    try {
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await tabUntil(page, isCard("Shakshuka"));
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Recipe Title");
      await tabUntil(page, (focus) => focus.name === "Cook");
      await page.keyboard.press("Enter");
      const cook = page.locator('[data-slot="cook-mode"]');
      await expect.poll(() => cook.getByText("Step 1 of 3").isVisible()).toBe(true);
      await expect.poll(async () => (await focused(page)).inCookMode).toBe(true);

      // A whole round of Tab on step 1: only its chips and the screen's own buttons.
      const firstRound = await tabUntil(page, (focus) => focus.name === "Exit cooking mode", 30);
      expect(firstRound.filter((focus) => !focus.inCookMode)).toEqual([]);
      expect(firstRound.filter((focus) => focus.step !== null && focus.step !== 0)).toEqual([]);
      expect(firstRound.map((focus) => focus.name)).toEqual(expect.arrayContaining(["8 minutes", "1 onion", "Next"]));
      expect(firstRound.map((focus) => focus.name)).not.toContain("10 minutes");

      const ringOf = (name: string) => cook.getByRole("button", { name, exact: true }).evaluate((chip) => getComputedStyle(chip).boxShadow);
      await tabUntil(page, (focus) => focus.name === "8 minutes");
      expect(await ringOf("8 minutes")).not.toBe("none");
      await screenshot(page, "keyboard-cook-chip-focused-1280.png");
      await tabUntil(page, (focus) => focus.slot === "ingredient-chip");
      expect(await cook.locator('[data-slot="ingredient-chip"]:focus-visible').evaluate((chip) => getComputedStyle(chip).boxShadow)).not.toBe("none");

      // On step 2 the same holds for its chips.
      await page.keyboard.press("ArrowRight");
      await expect.poll(() => cook.locator('[data-slot="step-page"][aria-hidden="false"]').textContent()).toContain("Step 2 of 3");
      const secondRound = await tabUntil(page, (focus) => focus.name === "10 minutes", 30);
      expect(secondRound.filter((focus) => focus.step !== null && focus.step !== 1)).toEqual([]);
      expect(await cook.getByText("Step 2 of 3").isVisible()).toBe(true);

      await page.keyboard.press("Escape");
      await expect.poll(() => cook.count()).toBe(0);
      await expect.poll(async () => (await focused(page)).name).toBe("Cook");
      expect(page.url()).toContain("recipeId");
    } finally {
      await close(opened);
    }
  });

  it("shows a ring on each control the keys reach, keeps Escape in the line editor and cook mode's dots one stop", async () => {
    const opened = await open(1280);
    const { page } = opened;
    const shoot = async (name: string) => {
      if (!screenshotsWanted()) return;
      await animationsEnded(page);
      await screenshot(page, `keyboard-ring-${name}-1280.png`);
    };
    try {
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await tabUntil(page, isCard("Lentil Soup"));
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Recipe Title");

      // Back from the title to the picture tile, then on to the method.
      await tabUntil(page, (focus) => focus.name === "Upload recipe image", 5, "Shift+Tab");
      expect(await ringShown(page)).toBe(true);
      await shoot("picture-tile");
      await tabUntil(page, (focus) => focus.name === "Recipe Title");

      // Enter opens the line editor; Escape leaves it for the list, and the sheet stays.
      await tabUntil(page, (focus) => focus.name.includes("1 cup red lentils"));
      expect(await ringShown(page)).toBe(true);
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Ingredients");
      expect(await ringShown(page, ".ingredients-editor")).toBe(true);
      await page.keyboard.press("Escape");
      await expect.poll(async () => (await focused(page)).name).toContain("1 cup red lentils");
      expect(await sheet(page).count()).toBe(1);
      expect(page.url()).toContain("recipeId");

      await tabUntil(page, (focus) => focus.tag === "div" && focus.name === "Method");
      await expect.poll(() => ringShown(page, ".method-editor")).toBe(true);
      await shoot("method-editor");

      // The recipe's lines to a new list, for the groceries screen below.
      await tabUntil(page, (focus) => focus.name === "Add to grocery list", 60, "Shift+Tab");
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).inDialog).toBe("Add to Grocery List");
      // The dialog opens at once and its lists load inside it: until then Close is its only stop.
      await page.getByRole("dialog", { name: "Add to Grocery List" }).getByLabel("New list name").waitFor();
      await tabUntil(page, (focus) => focus.name === "New list name");
      await page.keyboard.type("Pantry Run");
      await page.keyboard.press("Enter");
      await expect.poll(() => page.getByRole("dialog", { name: "Add to Grocery List" }).count()).toBe(0);

      // Cook mode on a five-step recipe: the dots are one stop, the keys move within them.
      await tabUntil(page, (focus) => focus.name === "Cook", 60, "Shift+Tab");
      await page.keyboard.press("Enter");
      const cook = page.locator('[data-slot="cook-mode"]');
      await expect.poll(() => cook.getByText("Step 1 of 5").isVisible()).toBe(true);
      const round = await tabUntil(page, (focus) => focus.name === "Exit cooking mode", 30);
      expect(round.filter((focus) => focus.name.startsWith("Go to step")).map((focus) => focus.name)).toEqual(["Go to step 1"]);
      await tabUntil(page, (focus) => focus.name === "Go to step 1");
      expect(await ringShown(page)).toBe(true);
      const shownTab = () => cook.getByRole("tab", { selected: true }).getAttribute("aria-label");
      for (const [key, step] of [["ArrowRight", 2], ["End", 5], ["ArrowLeft", 4], ["Home", 1]] as const) {
        await page.keyboard.press(key);
        await expect.poll(() => cook.locator('[data-slot="step-page"][aria-hidden="false"]').textContent(), { message: key }).toContain(`Step ${step} of 5`);
        await expect.poll(async () => (await focused(page)).name, { message: key }).toBe(`Go to step ${step}`);
        expect(await shownTab()).toBe(`Go to step ${step}`);
      }
      await page.keyboard.press("ArrowRight");
      await shoot("step-dots");
      await page.keyboard.press("Escape");
      await expect.poll(() => cook.count()).toBe(0);
      await page.keyboard.press("Escape");
      await page.waitForURL((url) => !url.searchParams.has("recipeId"));

      // A grocery list's name and an aisle's header.
      await page.goto(`${served.origin}/groceries`);
      await page.getByRole("button", { name: "Pantry Run" }).first().waitFor();
      await tabUntil(page, (focus) => focus.name === "Pantry Run");
      expect(await ringShown(page)).toBe(true);
      await shoot("list-name");
      await page.keyboard.press("Enter");
      await page.locator('[data-slot="aisle-group"]').first().waitFor();
      // Its header reads the aisle's name and "0/1".
      await tabUntil(page, (focus) => focus.name.endsWith("0/1"), 40);
      expect(await ringShown(page)).toBe(true);
      await shoot("aisle-header");

      // The plan's "Add meal", shown once reached.
      await page.goto(`${served.origin}/mealplans`);
      await page.getByRole("heading", { name: "Meal Plans" }).waitFor();
      await tabUntil(page, (focus) => focus.name === "Add meal", 60);
      expect(await ringShown(page)).toBe(true);
      await shoot("add-meal");
    } finally {
      await close(opened);
    }
  });

  it("indents and outdents a method's list item with Tab and Shift+Tab, the focus kept, and moves on with Escape, then Tab", async () => {
    const opened = await open(1280);
    const { page } = opened;
    try {
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await tabUntil(page, isCard("Roast Chicken"));
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Recipe Title");
      await tabUntil(page, (focus) => focus.tag === "div" && focus.name === "Method", 60);
      const method = sheet(page).locator('[contenteditable="true"][aria-label="Method"]');
      await expect.poll(() => method.evaluate((editor) => editor === document.activeElement)).toBe(true);
      const nested = () => method.locator("ul ul").count();
      const description = () =>
        method.evaluate((editor) => (editor.getAttribute("aria-describedby") ?? "").split(" ").map((id) => document.getElementById(id)?.textContent ?? "").join(" "));
      const hint = sheet(page).getByText("In a list, Tab indents and Shift+Tab outdents. Press Escape, then Tab, to move on.");

      // Tabbed into, the caret is in the first item, which cannot be indented: nothing changes and the focus stays.
      expect(await description()).toContain("Press Escape, then Tab, to move on.");
      await page.keyboard.press("Tab");
      expect(await focused(page)).toMatchObject({ name: "Method", inDialog: expect.any(String) });
      expect(await nested()).toBe(0);
      await expect.poll(() => hint.isVisible()).toBe(true);
      await screenshot(page, "keyboard-method-list-keys-1280.png");

      // The second item goes under the first and back, the focus staying in the method each time.
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Tab");
      await expect.poll(nested).toBe(1);
      expect((await focused(page)).name).toBe("Method");
      expect(await method.locator("ul ul li").textContent()).toBe("Rest for 10 minutes.");
      await page.keyboard.press("Shift+Tab");
      await expect.poll(nested).toBe(0);
      expect((await focused(page)).name).toBe("Method");
      await page.keyboard.press("Tab");
      await expect.poll(nested).toBe(1);

      // Escape keeps the sheet, and the Tab after it moves on, changing nothing.
      await page.keyboard.press("Escape");
      expect(await sheet(page).count()).toBe(1);
      expect((await focused(page)).name).toBe("Method");
      await page.keyboard.press("Tab");
      await expect.poll(async () => (await focused(page)).name).not.toBe("Method");
      expect((await focused(page)).inDialog).not.toBeNull();
      expect(await nested()).toBe(1);
      expect(await hint.isVisible()).toBe(false);

      // Outside a list Tab moves on at once, and Escape closes the sheet as in any field.
      await tabUntil(page, (focus) => focus.name === "Method", 60, "Shift+Tab");
      await page.keyboard.press("Control+End");
      await page.keyboard.press("Tab");
      await expect.poll(async () => (await focused(page)).name).not.toBe("Method");
      expect(await nested()).toBe(1);
    } finally {
      await close(opened);
    }
  });

  it("gives the focus back to what opened a choice: a tag typed in, a recipe added to a menu, an aisle chosen", async () => {
    const opened = await open(1280);
    const { page } = opened;
    try {
      // Add, a tag typed and entered, then Escape: back on Add, the sheet still open.
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await tabUntil(page, isCard("Lentil Soup"));
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Recipe Title");
      await tabUntil(page, (focus) => focus.name === "Source & Tags", 60);
      await page.keyboard.press("Enter");
      await tabUntil(page, (focus) => focus.name === "Add" && focus.tag === "button");
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("New tag");
      await page.keyboard.type("Weeknight");
      await page.keyboard.press("Enter");
      await expect.poll(() => sheet(page).getByText("Weeknight", { exact: true }).isVisible()).toBe(true);
      await page.keyboard.press("Escape");
      await expect.poll(() => focused(page)).toMatchObject({ tag: "button", name: "Add", inDialog: expect.any(String) });
      expect(page.url()).toContain("recipeId");

      // The recipe's line to a list, for the aisle below.
      await sheet(page).getByRole("button", { name: "Add to grocery list" }).click();
      const toList = page.getByRole("dialog", { name: "Add to Grocery List" });
      await toList.getByRole("textbox", { name: "New list name" }).fill("Pantry Run");
      await toList.getByRole("textbox", { name: "New list name" }).press("Enter");
      await expect.poll(() => toList.count()).toBe(0);
      await page.keyboard.press("Escape");
      await page.waitForURL((url) => !url.searchParams.has("recipeId"));

      // A recipe chosen in the picker of an empty menu: back on the menu's Add Recipe, though the
      // empty menu's own button that opened the picker is gone.
      await page.goto(`${served.origin}/menus`);
      await page.getByRole("button", { name: "New Menu" }).click();
      await page.getByRole("textbox", { name: "Menu Name" }).fill("Sunday Lunch");
      await page.getByRole("button", { name: "Create Menu" }).click();
      const detail = page.locator('[data-slot="menu-detail"]');
      await detail.getByText("No recipes in this menu yet").waitFor();
      await detail.getByRole("button", { name: "Add Recipe" }).last().focus();
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).inDialog).toBe("Add Recipe to Menu");
      await page.getByRole("dialog", { name: "Add Recipe to Menu" }).getByRole("button", { name: /^Tomato Salad/ }).waitFor();
      await tabUntil(page, (focus) => focus.name.startsWith("Tomato Salad"));
      await page.keyboard.press("Enter");
      await expect.poll(() => page.locator('[data-slot="menu-entry"]').count()).toBe(1);
      await expect.poll(() => focused(page)).toMatchObject({ tag: "button", name: "Add Recipe", inDialog: null });
      // Opened from there and left with Escape, the picker gives the focus back the same way.
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).inDialog).toBe("Add Recipe to Menu");
      await page.keyboard.press("Escape");
      await expect.poll(() => focused(page)).toMatchObject({ tag: "button", name: "Add Recipe", inDialog: null });

      // An aisle chosen with ArrowDown and Enter: back on the item's Change aisle, in its new aisle.
      await page.goto(`${served.origin}/groceries`);
      await page.locator('[data-slot="grocery-item"]').first().waitFor();
      const aisleOfFocus = () => page.evaluate(() => document.activeElement?.closest<HTMLElement>('[data-slot="aisle-group"]')?.dataset["aisle"]);
      await tabUntil(page, (focus) => focus.name === "Change aisle", 60);
      const before = await aisleOfFocus();
      await page.keyboard.press("Enter");
      // The list takes the keys once its chosen aisle has the focus, and moves it on a moment after ArrowDown.
      const focusedOption = () => page.evaluate(() => document.activeElement?.getAttribute("role") === "option" && document.activeElement.textContent);
      await expect.poll(focusedOption).toBe(before);
      await page.keyboard.press("ArrowDown");
      await expect.poll(focusedOption).not.toBe(before);
      await page.keyboard.press("Enter");
      await expect.poll(() => page.getByRole("listbox").count()).toBe(0);
      await expect.poll(aisleOfFocus).not.toBe(before);
      expect(await focused(page)).toMatchObject({ tag: "button", name: "Change aisle" });
      expect(await ringShown(page)).toBe(true);
      expect(await page.locator('[data-slot="grocery-item"]').count()).toBe(1);
    } finally {
      await close(opened);
    }
  });

  it("leaves the tag lists with Tab, rings their search field, and reads the sliders as shown", async () => {
    const opened = await open(1280);
    const { page } = opened;
    const popover = page.locator('[data-slot="popover-content"]');
    /** Opens the tag list from its button, whose next stop is found first; Tab then leaves the list for that stop. */
    const tabsOutOfTags = async (button: string) => {
      const next = (await tabUntil(page, () => true, 1)).at(-1)!;
      await page.keyboard.press("Shift+Tab");
      expect((await focused(page)).name).toBe(button);
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Search tags...");
      expect(await ringShown(page, '[data-slot="command-input-wrapper"]')).toBe(true);
      await page.keyboard.press("Tab");
      await expect.poll(() => popover.count()).toBe(0);
      expect(await focused(page)).toEqual(next);
      // Shift+Tab leaves it for its button.
      await page.keyboard.press("Shift+Tab");
      expect((await focused(page)).name).toBe(button);
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).name).toBe("Search tags...");
      await page.keyboard.press("Shift+Tab");
      await expect.poll(() => popover.count()).toBe(0);
      expect((await focused(page)).name).toBe(button);
    };
    try {
      await tabUntil(page, (focus) => focus.name === "Advanced filters");
      await page.keyboard.press("Enter");
      const cookTime = page.getByRole("slider", { name: "Max Cook Time" });
      await cookTime.waitFor();
      await tabUntil(page, (focus) => focus.name === "Max Cook Time");
      expect(await cookTime.getAttribute("aria-valuetext")).toBe("Any");
      await page.keyboard.press("ArrowLeft");
      await expect.poll(() => cookTime.getAttribute("aria-valuetext")).toBe("1h 45m");
      expect(await page.locator('[data-slot="advanced-filter-panel"]').getByText("1h 45m").isVisible()).toBe(true);
      await page.keyboard.press("End");
      await expect.poll(() => cookTime.getAttribute("aria-valuetext")).toBe("Any");
      expect(await page.getByRole("slider", { name: "Minimum Rating" }).getAttribute("aria-valuetext")).toBe("Any");

      await tabUntil(page, (focus) => focus.name === "Select tags...");
      await tabsOutOfTags("Select tags...");
      await screenshot(page, "keyboard-tags-left-1280.png");

      await page.goto(`${served.origin}/mealplans`);
      await page.getByRole("heading", { name: "Meal Plans" }).waitFor();
      await tabUntil(page, (focus) => focus.name === "Add meal", 60);
      await page.keyboard.press("Enter");
      await expect.poll(async () => (await focused(page)).inDialog).toBe("Add Recipe to Meal Plan");
      await tabUntil(page, (focus) => focus.name === "Tags");
      await tabsOutOfTags("Tags");
      expect((await focused(page)).inDialog).toBe("Add Recipe to Meal Plan");
    } finally {
      await close(opened);
    }
  });

  it("gives the sheet a visible Close recipe control at 800 px", async () => {
    const opened = await open(800);
    const { page } = opened;
    try {
      await card(page, "Tomato Salad").click();
      await page.waitForURL((url) => url.searchParams.has("recipeId"));
      const closeButton = sheet(page).getByRole("button", { name: "Close recipe" });
      await expect.poll(() => closeButton.isVisible()).toBe(true);
      await screenshot(page, "keyboard-sheet-close-800.png");
      await closeButton.click();
      await page.waitForURL((url) => !url.searchParams.has("recipeId"));
      await expect.poll(() => sheet(page).count()).toBe(0);
    } finally {
      await close(opened);
    }
  });

  it("met no page error and sent nothing beyond 127.0.0.1", () => {
    expect(pageErrors).toEqual([]);
    expect(outside).toEqual([]);
  });
});
