/**
 * Ingredient lines in the order the cook left them, in headless Chromium: five
 * lines typed into a new recipe; after a reload the middle one is edited and
 * another moved to the top in the editor; after another reload the sheet,
 * cook mode's checklist, the printed page and the copied text all list the
 * lines as the editor showed them. And lines pasted right after adding tags
 * to a new recipe are kept: the closing tag input moves nothing under the
 * pointer, the click opens the editor, a paste on the focused list opens it
 * with the pasted lines, and a recipe without lines is not said to be added
 * to a grocery list.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { accessibilityFindings } from "./accessibility";
import { keepRelayLocal, launchAppProfile, recordOutside, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { screenshot } from "./screenshots";

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const pageErrors: string[] = [];
const outside: string[] = [];

interface Harness {
  createRecipe(title: string, method: string): Promise<string>;
  detail(id: string): Promise<{ ingredients: Array<{ item: string }> } | null>;
}
const call = harnessCaller<Harness>();

beforeAll(async () => {
  served = await serveAppPage(path.resolve(import.meta.dirname, "recipe-sheet-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-lines-profile-"));
  context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.origin });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside, /^(data|blob|about):/);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const sheet = (page: Page) => page.locator('[data-slot="sheet-content"]');

const typed = ["500 g beef mince", "1 tbsp olive oil", "2 red onions, sliced", "1 tin chopped tomatoes", "salt and pepper"];
// The middle line edited, and the olive oil moved to the top.
const edited = ["1 tbsp olive oil", "500 g beef mince", "3 red onions, sliced", "1 tin chopped tomatoes", "salt and pepper"];

const storedLines = async (page: Page, id: string) => ((await call(page, "detail", id))?.ingredients ?? []).map((line) => line.item);

const openSheet = async (page: Page, id: string) => {
  await page.goto(`${served.origin}/recipes?recipeId=${id}`);
  await expect.poll(() => sheet(page).locator('textarea[aria-label="Recipe Title"]').inputValue()).toBe("Beef ragù");
};
const startEditing = async (page: Page) => {
  await expect.poll(() => page.evaluate(() => document.activeElement?.closest(".ingredients-editor") != null)).toBe(true);
};
/** Selects the text of one line of the ingredient editor. */
const selectLine = async (page: Page, index: number) => {
  await sheet(page).locator(".ingredients-editor .ProseMirror p").nth(index).click();
  await page.keyboard.press("End");
  await page.keyboard.press("Shift+Home");
};
const shownLines = (page: Page) => sheet(page).locator("li").allTextContents();

describe("ingredient lines in a browser", () => {
  it("show the editor's order after a reload: in the sheet, cook mode's checklist, print and copy", async () => {
    const page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/recipes`);
    const id = await call(page, "createRecipe", "Beef ragù", "<p>Brown, then simmer for an hour.</p>");
    await openSheet(page, id);

    await sheet(page).getByText("Tap to add ingredients...").click();
    await startEditing(page);
    await page.keyboard.type(typed.join("\n"));
    // Tapping outside ends editing and saves.
    await sheet(page).locator(".method-editor .ProseMirror").click();
    await expect.poll(() => storedLines(page, id)).toEqual(typed);

    await page.reload();
    await openSheet(page, id);
    await expect.poll(() => shownLines(page)).toEqual(typed.map((line) => `•${line}`));
    await sheet(page).getByText(typed[0]!).click();
    await startEditing(page);
    await selectLine(page, 2);
    await page.keyboard.type("3 red onions, sliced");
    // Moved as in any text editor: taken out of its place and typed again at the top.
    await selectLine(page, 1);
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Control+Home");
    await page.keyboard.type("1 tbsp olive oil");
    await page.keyboard.press("Enter");
    await sheet(page).locator(".method-editor .ProseMirror").click();
    await expect.poll(() => storedLines(page, id)).toEqual(edited);

    await page.reload();
    await openSheet(page, id);
    await expect.poll(() => shownLines(page)).toEqual(edited.map((line) => `•${line}`));
    await page.mouse.move(10, 10);
    await screenshot(page, "morvel-lines-sheet-1200.png");
    expect(await accessibilityFindings(page)).toEqual([]);

    await sheet(page).getByRole("button", { name: "Cook", exact: true }).click();
    await page.keyboard.press("i");
    const panel = page.locator('[data-slot="ingredient-panel"]');
    await expect.poll(() => panel.locator("li").allTextContents()).toEqual(edited);
    await screenshot(page, "morvel-lines-cook-1200.png");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator('[data-slot="cook-mode"]').count()).toBe(0);

    await sheet(page).getByRole("button", { name: "More options" }).click();
    await page.getByRole("menuitem", { name: "Copy as Text" }).click();
    await expect.poll(() => page.getByText("Recipe copied to clipboard").count()).toBe(1);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toContain(["Ingredients:", ...edited.map((line) => `- ${line}`), ""].join("\n"));

    await sheet(page).getByRole("button", { name: "More options" }).click();
    const popup = page.waitForEvent("popup");
    await page.getByRole("menuitem", { name: "Print Recipe" }).click();
    const printed = await popup;
    await printed.waitForLoadState();
    expect(await printed.locator(".ingredients li").allTextContents()).toEqual(edited);
    await printed.setViewportSize({ width: 1200, height: 800 });
    await screenshot(printed, "morvel-lines-print-1200.png");
    await printed.close();

    await page.setViewportSize({ width: 390, height: 844 });
    await expect.poll(() => shownLines(page)).toEqual(edited.map((line) => `•${line}`));
    // The phone's width class draws the sheet afresh, perhaps after the lines were read.
    await expect
      .poll(() =>
        sheet(page)
          .getByText(edited[4]!)
          .scrollIntoViewIfNeeded({ timeout: 5_000 })
          .then(() => true, () => false),
      )
      .toBe(true);
    await screenshot(page, "morvel-lines-sheet-390.png");

    expect(pageErrors).toEqual([]);
    expect(outside).toEqual([]);
  });

  it("keeps lines pasted after adding tags to a new recipe, and says when a recipe adds nothing to a list", async () => {
    const page = await context.newPage();
    recordPageErrors(page, pageErrors);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(`${served.origin}/recipes`);
    const pasteLines = async (lines: ReadonlyArray<string>) => {
      await page.evaluate((text) => navigator.clipboard.writeText(text), lines.join("\n"));
      await page.keyboard.press("Control+V");
    };

    // A new recipe with two tags, the tag input left open and empty.
    await page.getByRole("button", { name: "Add Recipe" }).first().click();
    await page.waitForURL((url) => url.searchParams.has("recipeId"));
    const id = new URL(page.url()).searchParams.get("recipeId")!;
    await sheet(page).getByRole("button", { name: "Source & Tags" }).click();
    await sheet(page).getByRole("button", { name: "Add", exact: true }).click();
    for (const tag of ["Breakfast", "Quick"]) {
      await sheet(page).getByRole("textbox", { name: "New tag" }).fill(tag);
      await page.keyboard.press("Enter");
    }
    await expect.poll(() => sheet(page).getByRole("button", { name: "Remove tag Quick" }).count()).toBe(1);
    const placeholder = sheet(page).getByText("Tap to add ingredients...");
    await placeholder.scrollIntoViewIfNeeded();

    // One click on the placeholder: nothing moves between press and release, and the editor opens.
    const before = (await placeholder.boundingBox())!;
    await page.mouse.move(before.x + before.width / 2, before.y + before.height / 2);
    await page.mouse.down();
    await page.evaluate(() => new Promise(requestAnimationFrame));
    expect(await placeholder.boundingBox()).toEqual(before);
    await page.mouse.up();
    await startEditing(page);
    const pasted = ["2 eggs", "1 slice sourdough", "butter"];
    await pasteLines(pasted);
    await expect.poll(() => storedLines(page, id)).toEqual(pasted);

    // Escape leaves the editor for the list, where a paste opens it again with the new lines after the old.
    await page.keyboard.press("Escape");
    await expect.poll(() => shownLines(page)).toEqual(pasted.map((line) => `•${line}`));
    expect(await sheet(page).count()).toBe(1);
    await pasteLines(["chives", "salt"]);
    await startEditing(page);
    await expect.poll(() => storedLines(page, id)).toEqual([...pasted, "chives", "salt"]);
    await page.keyboard.press("Escape");
    await expect.poll(() => shownLines(page)).toEqual([...pasted, "chives", "salt"].map((line) => `•${line}`));

    await sheet(page).getByRole("button", { name: "More options" }).click();
    await page.getByRole("menuitem", { name: "Copy as Text" }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toContain(
      ["Ingredients:", ...[...pasted, "chives", "salt"].map((line) => `- ${line}`), ""].join("\n"),
    );

    // A grocery list takes the lines; a recipe without any is said to add nothing.
    const toast = (text: string) => page.locator("[data-sonner-toast]", { hasText: text });
    await sheet(page).getByRole("button", { name: "Add to grocery list" }).click();
    const toList = page.getByRole("dialog", { name: "Add to Grocery List" });
    await toList.getByRole("textbox", { name: "New list name" }).fill("Breakfast Shop");
    await toList.getByRole("button", { name: "Create list" }).click();
    await expect.poll(() => toast("Added to Breakfast Shop").count()).toBe(1);
    await page.goto(`${served.origin}/recipes`);
    await page.getByRole("button", { name: "Add Recipe" }).first().click();
    await page.waitForURL((url) => url.searchParams.has("recipeId") && url.searchParams.get("recipeId") !== id);
    await sheet(page).getByRole("button", { name: "Add to grocery list" }).click();
    await toList.getByRole("button", { name: "Breakfast Shop" }).click();
    await expect.poll(() => toast("Nothing added to Breakfast Shop").count()).toBe(1);
    await screenshot(page, "morvel-lines-nothing-added-1280.png");

    expect(pageErrors).toEqual([]);
    expect(outside).toEqual([]);
    await page.close();
  });
});
