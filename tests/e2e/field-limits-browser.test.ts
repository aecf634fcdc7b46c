/**
 * Texts over a limit, in Chromium on a phone (390x844): a method pasted over
 * the store's write limit stays in the editor, marked invalid, with what the
 * limit is said under it; an ingredient line over 1,000 characters likewise,
 * while the lines around it are stored. After the sheet is closed and the page
 * reloaded the recipe holds its title, the last method that fitted and the
 * neighbouring lines. A screenshot of the message goes to MORVEL_SCREENSHOTS
 * when that is set.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { accessibilityFindings } from "./accessibility";
import { keepRelayLocal, launchAppProfile, recordOutside, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { ServedPage } from "./pageServer";
import { screenshot } from "./screenshots";

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const pageErrors: string[] = [];
const outside: string[] = [];

beforeAll(async () => {
  served = await serveAppPage();
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-limits-"));
  context = await launchAppProfile(profile, { viewport: { width: 390, height: 844 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.origin });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside, /^(data|blob|about):/);
});
afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const sheet = (page: Page) => page.locator('[data-slot="sheet-content"]');
const methodField = (page: Page) => sheet(page).getByRole("textbox", { name: "Method" });
const linesField = (page: Page) => sheet(page).getByRole("textbox", { name: "Ingredients" });
// A field may be described by a hint as well; its problem is the description that alerts.
const problemOf = async (page: Page, field: ReturnType<typeof methodField>) => {
  const ids = ((await field.getAttribute("aria-describedby")) ?? "").split(" ").filter(Boolean);
  return page.locator(ids.map((id) => `[id="${id}"][role="alert"]`).join(", "));
};

/** Pastes `text` where the caret is, as from the clipboard. */
const paste = async (page: Page, text: string) => {
  await page.evaluate((copied) => navigator.clipboard.writeText(copied), text);
  await page.keyboard.press("Control+V");
};

describe("a text over its limit", () => {
  it("stays in its field and says so, and the rest of the recipe is stored", async () => {
    const page = context.pages()[0] ?? (await context.newPage());
    recordPageErrors(page, pageErrors);
    await page.goto(`${served.origin}/recipes`);
    await page.getByRole("button", { name: "Add recipe" }).click();
    await page.waitForURL((url) => url.searchParams.has("recipeId"));
    const recipeId = new URL(page.url()).searchParams.get("recipeId")!;

    await methodField(page).click();
    await page.keyboard.type("Whisk the eggs.");
    await page.keyboard.press("Enter");
    const pasted = Array.from({ length: 40_000 }, () => "Fold in the flour.").join(" ");
    await paste(page, pasted);
    await expect.poll(() => methodField(page).getAttribute("aria-invalid")).toBe("true");
    const methodProblem = await problemOf(page, methodField(page));
    expect(await methodProblem.getAttribute("role")).toBe("alert");
    expect(await methodProblem.textContent()).toMatch(
      /^A method can be at most 655,360 bytes long; this one has 760,0\d\d\. It is not saved until it is shorter\.$/,
    );
    expect(await methodField(page).textContent()).toBe(`Whisk the eggs.${pasted}`);

    // The neighbours of an over-long line are stored; the line itself waits in the editor.
    await sheet(page).getByText("Tap to add ingredients...").click();
    await page.keyboard.type("3 eggs\n");
    const longLine = `1 cup of ${"very ".repeat(199)}fine flour`;
    await paste(page, longLine);
    await page.keyboard.type("\na pinch of salt");
    await expect.poll(() => linesField(page).getAttribute("aria-invalid")).toBe("true");
    expect(await (await problemOf(page, linesField(page))).textContent()).toBe(
      `Line 2 is not saved until it is shorter. An ingredient line can be at most 1,000 characters long; this one has ${longLine.length.toLocaleString("en-US")}.`,
    );
    await sheet(page).locator('textarea[aria-label="Recipe Title"]').fill("Soufflé for a crowd");
    // Leaving the editor keeps it open while a line is too long, so the line stays in view.
    await sheet(page).locator('textarea[aria-label="Recipe Title"]').click();
    expect(await linesField(page).count()).toBe(1);

    // Where the caret was left after the paste: the end of the method, with the message under it.
    await methodProblem.scrollIntoViewIfNeeded();
    await screenshot(page, "field-limit-method-phone.png");
    await (await problemOf(page, linesField(page))).scrollIntoViewIfNeeded();
    await screenshot(page, "field-limit-lines-phone.png");
    expect(await accessibilityFindings(page)).toEqual([]);

    await page.getByRole("button", { name: "Close recipe" }).click();
    await page.waitForURL((url) => !url.searchParams.has("recipeId"));
    await page.goto(`${served.origin}/recipes?recipeId=${recipeId}`);
    await expect.poll(() => sheet(page).locator('textarea[aria-label="Recipe Title"]').inputValue()).toBe("Soufflé for a crowd");
    expect(await methodField(page).textContent()).toBe("Whisk the eggs.");
    expect(await sheet(page).locator("li").allTextContents()).toEqual(["•3 eggs", "•a pinch of salt"]);
    expect(await sheet(page).locator('[data-slot="field-problem"]').count()).toBe(0);
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
