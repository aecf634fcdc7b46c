/**
 * Leaving the page in Chromium right after typing keeps what was typed: a
 * title and a method typed into a new recipe, with the tab closed or the page
 * navigated away at once, are there when the page is opened again. While the
 * edit is not yet stored the browser asks before leaving. A cook answers that
 * question long after the save began; the test, which could answer within a
 * millisecond, answers "Stay" and leaves again once the page has nothing to store.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { keepRelayLocal, launchAppProfile, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { ServedPage } from "./pageServer";

let served: ServedPage;
const profiles: string[] = [];
const opened: BrowserContext[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  served = await serveAppPage();
});
afterEach(async () => {
  for (const context of opened.splice(0)) await context.close().catch(() => {});
});
afterAll(async () => {
  await served?.close();
  for (const profile of profiles) fs.rmSync(profile, { recursive: true, force: true });
});

const open = async (profile: string): Promise<Page> => {
  const context = await launchAppProfile(profile, { viewport: { width: 1280, height: 800 } });
  opened.push(context);
  await keepRelayLocal(context);
  const page = context.pages()[0] ?? (await context.newPage());
  recordPageErrors(page, pageErrors);
  return page;
};

const titleField = (page: Page) => page.locator('textarea[aria-label="Recipe Title"]');
const methodField = (page: Page) => page.locator('.method-editor [contenteditable="true"]');

/** A new recipe with a title and a method typed, the last key just pressed; gives its id. */
const typeNewRecipe = async (page: Page, title: string, method: string): Promise<string> => {
  await page.goto(`${served.origin}/recipes`);
  await page.getByRole("button", { name: "Add Recipe" }).first().click();
  await expect.poll(() => titleField(page).inputValue()).toBe("New Recipe");
  const id = new URL(page.url()).searchParams.get("recipeId") ?? "";
  await titleField(page).fill(title);
  await methodField(page).click();
  await page.keyboard.type(method);
  return id;
};

/** Closes the browser, opens it again on the same profile and reads the recipe back. */
const reopened = async (context: BrowserContext, profile: string, id: string) => {
  await context.close();
  const page = await open(profile);
  await page.goto(`${served.origin}/recipes?recipeId=${id}`);
  await expect.poll(() => titleField(page).inputValue()).not.toBe("");
  return { title: await titleField(page).inputValue(), method: await methodField(page).textContent() };
};

describe("leaving the page right after typing", () => {
  /**
   * Closes the tab: the browser asks, the test stays, and leaves once the page's own
   * question says nothing is left to store (its handler asks only while an edit is unstored).
   */
  const closeWhenStored = async (page: Page) => {
    const outcome = new Promise<"asked" | "closed">((resolve) => {
      page.once("close", () => resolve("closed"));
      page.once("dialog", (dialog) => {
        void dialog.dismiss();
        resolve("asked");
      });
    });
    await page.close({ runBeforeUnload: true });
    // Gone without asking: what it kept is judged below.
    if ((await outcome) === "closed") return;
    const wouldAsk = () =>
      page.evaluate(() => {
        const event = new Event("beforeunload", { cancelable: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      });
    await expect.poll(wouldAsk, { timeout: 60_000 }).toBe(false);
    const closed = new Promise<void>((resolve) => page.once("close", () => resolve()));
    await page.close({ runBeforeUnload: true });
    await closed;
  };

  it.each([
    ["closing the tab", closeWhenStored],
    [
      "going to another address",
      async (page: Page) => {
        page.on("dialog", (dialog) => void dialog.accept());
        const gone = new Promise<void>((resolve) => page.once("framenavigated", () => resolve()));
        // The blank page refuses the test's own start-up script, which is no fault of ours.
        page.removeAllListeners("pageerror");
        await page.goto("about:blank");
        await gone;
      },
    ],
  ])("%s keeps the title and method just typed", async (_way, leave) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-leaving-"));
    profiles.push(profile);
    const page = await open(profile);
    const asked: string[] = [];
    page.on("dialog", (dialog) => asked.push(dialog.type()));
    const id = await typeNewRecipe(page, "Medlar jelly", "Simmer the medlars");
    await leave(page);
    expect(asked[0]).toBe("beforeunload");

    expect(await reopened(page.context(), profile, id)).toEqual({ title: "Medlar jelly", method: "Simmer the medlars" });
    expect(pageErrors).toEqual([]);
  });
});
