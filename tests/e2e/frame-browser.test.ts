/**
 * The application frame in headless Chromium: the first start, the sidebar
 * and its shortcut, the tab bar and its "More" sheet, the last route across
 * restarts of one browser profile, the sync redirect and a sync link's words
 * leaving the address; nothing leaves 127.0.0.1 and no page error occurs.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { openAppProfile } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";

let served: ServedPage;
let withHarness: ServedPage;
let profile: string;
const outside: string[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  [served, withHarness] = await Promise.all([serveAppPage(), serveAppPage(path.join(import.meta.dirname, "frame-app"))]);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-frame-profile-"));
});

afterAll(async () => {
  await served?.close();
  await withHarness?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

/** One start of the browser on the shared profile; the relay points at a closed local port. */
const start = (width: number, height = 800): Promise<{ context: BrowserContext; page: Page }> =>
  openAppProfile(profile, [served.origin, withHarness.origin], { outside, pageErrors }, { viewport: { width, height } });

const savedRoute = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("morvel-nav-state") ?? "null") as { path: string; timestamp: number } | null);

// The screens wait for the store's first answers, which take a while on a busy machine.
const eventually = <T>(probe: () => Promise<T> | T) => expect.poll(probe, { timeout: 20_000 });

const sidebar = (page: Page) => page.locator('[data-slot="sidebar"]');
const tabBar = (page: Page) => page.getByRole("navigation", { name: "Main" });

describe("the frame in a browser", () => {
  it("starts on the recipes, lays out by width, remembers the last route for 4 hours", async () => {
    let { context, page } = await start(1280);
    try {
      await page.goto(`${served.origin}/`);
      await page.waitForURL(`${served.origin}/recipes`);

      // The sidebar: every entry, "Add Recipe"; Ctrl+B slides it away and back.
      for (const name of ["Recipes", "Groceries", "Meal Plans", "Menus", "Magazines", "Settings"])
        await eventually(() => sidebar(page).getByRole("link", { name, exact: true }).isVisible()).toBe(true);
      expect(await sidebar(page).getByRole("button", { name: "Add Recipe" }).isVisible()).toBe(true);
      expect(await sidebar(page).getByRole("link", { name: "Recipes" }).getAttribute("aria-current")).toBe("page");
      expect(await tabBar(page).count()).toBe(0);
      await page.keyboard.press("Control+b");
      await eventually(() => sidebar(page).getAttribute("data-state")).toBe("collapsed");
      await eventually(() => page.locator('[data-slot="sidebar-container"]').evaluate((el) => el.getBoundingClientRect().right))
        .toBeLessThanOrEqual(0);
      await page.keyboard.press("Control+b");
      await eventually(() => sidebar(page).getAttribute("data-state")).toBe("expanded");

      // Below 1024 px: the tab bar, and the rest in the "More" sheet.
      await page.setViewportSize({ width: 1023, height: 800 });
      await eventually(() => tabBar(page).isVisible()).toBe(true);
      expect(await sidebar(page).count()).toBe(0);
      for (const name of ["Recipes", "Groceries", "Plans", "More"])
        expect(await tabBar(page).getByText(name, { exact: true }).isVisible()).toBe(true);
      await tabBar(page).getByRole("button", { name: "More" }).click();
      const sheet = page.getByRole("dialog", { name: "More" });
      for (const name of ["Menus", "Magazines", "Settings"])
        await eventually(() => sheet.getByRole("link", { name }).isVisible()).toBe(true);
      await sheet.getByRole("link", { name: "Settings" }).click();
      await page.waitForURL(`${served.origin}/settings`);
      await eventually(() => sheet.count()).toBe(0);
      // The settings screen loads when opened; until it is drawn the previous screen stays.
      await eventually(() => page.locator('[data-slot="settings-page"]').count()).toBe(1);
      expect(await tabBar(page).locator('[aria-current="page"]').count()).toBe(0);

      // The current tab again: no navigation, the window hears "scroll-to-top".
      await page.goto(`${served.origin}/recipes?category=abc`);
      await page.evaluate(() => {
        (window as unknown as { scrolledToTop: number }).scrolledToTop = 0;
        window.addEventListener("scroll-to-top", () => (window as unknown as { scrolledToTop: number }).scrolledToTop++);
      });
      await tabBar(page).getByRole("link", { name: "Recipes" }).click();
      await eventually(() => page.evaluate(() => (window as unknown as { scrolledToTop: number }).scrolledToTop)).toBe(1);
      expect(page.url()).toBe(`${served.origin}/recipes?category=abc`);

      await tabBar(page).getByRole("link", { name: "Groceries" }).click();
      await page.waitForURL(`${served.origin}/groceries`);
      await eventually(async () => (await savedRoute(page))?.path).toBe("/groceries");
    } finally {
      await context.close();
    }

    // A restart within 4 hours opens where the user left.
    ({ context, page } = await start(1280));
    try {
      await page.goto(`${served.origin}/`);
      await page.waitForURL(`${served.origin}/groceries`);

      // "Add Recipe" on another screen opens the new recipe on the recipes screen.
      await sidebar(page).getByRole("button", { name: "Add Recipe" }).click();
      await page.waitForURL(/\/recipes\?recipeId=[\w-]{22}$/);
      const shown = new URL(page.url());
      await eventually(async () => (await savedRoute(page))?.path).toBe(shown.pathname + shown.search);

      // An entry saved 5 hours ago has expired (set after the page recorded its own route, which would replace it).
      await page.evaluate(() =>
        localStorage.setItem("morvel-nav-state", JSON.stringify({ path: "/menus", timestamp: Date.now() - 5 * 3_600_000 })),
      );
    } finally {
      await context.close();
    }
    ({ context, page } = await start(1280));
    try {
      await page.goto(`${served.origin}/`);
      await page.waitForURL(`${served.origin}/recipes`);
      await eventually(async () => (await savedRoute(page))?.path).toBe("/recipes");

      await page.goto(`${served.origin}/sync`);
      await page.waitForURL(`${served.origin}/settings`);
      await eventually(async () => (await savedRoute(page))?.path).toBe("/settings");

      // A saved path that is no screen's is not restored (it would lead back here).
      await page.evaluate(() => localStorage.setItem("morvel-nav-state", JSON.stringify({ path: "/nowhere", timestamp: Date.now() })));
      await page.goto(`${served.origin}/`);
      await page.waitForURL(`${served.origin}/recipes`);
    } finally {
      await context.close();
    }
  });

  it("a sync link asks, leaves the address at once and is never saved; declining opens the recipes", async () => {
    const words = Array.from({ length: 24 }, () => "abandon").join(" ");
    const encoded = Buffer.from(words).toString("base64");
    const { context, page } = await start(390, 844);
    try {
      const asked: string[] = [];
      let addressWhenAsked = "";
      page.on("dialog", async (dialog) => {
        asked.push(dialog.message());
        addressWhenAsked = page.url();
        await dialog.dismiss();
      });
      await page.goto(`${served.origin}/sync#mnemonic=${encoded}`);
      await page.waitForURL(`${served.origin}/recipes`);
      expect(asked).toEqual([
        "A sync link was detected. Would you like to sync your data with this device? This will replace your current data.",
      ]);
      expect(addressWhenAsked).not.toContain(encoded);
      expect(JSON.stringify(await savedRoute(page))).not.toContain(encoded);

      // The query form too, and it never reaches the saved route.
      await page.goto(`${served.origin}/settings?sync=${encodeURIComponent(encoded)}`);
      await eventually(() => asked.length).toBe(2);
      await page.waitForURL(`${served.origin}/recipes`);
      expect(JSON.stringify(await savedRoute(page))).not.toContain("sync");
    } finally {
      await context.close();
    }
  });

  it("the sidebar's category tree: a child under its parent, choosing toggles the filter, orphans rise to the root", async () => {
    const call = harnessCaller<{ addCategory(name: string, parentId?: string): string; deleteCategory(id: string): void }>();
    const { context, page } = await start(1280);
    try {
      await page.goto(`${withHarness.origin}/groceries`);
      const categories = sidebar(page).locator('[data-slot="sidebar-group"]', { hasText: "Categories" });
      await eventually(() => sidebar(page).getByRole("button", { name: "Add Recipe" }).isVisible()).toBe(true);
      expect(await categories.count()).toBe(0);

      const soups = await call(page, "addCategory", "Soups");
      // Listed before its parent (names in order), still placed under it.
      const broths = await call(page, "addCategory", "Broths", soups);
      await call(page, "addCategory", "desserts");
      const entries = () => categories.locator('[data-slot="sidebar-menu-button"]');
      await eventually(() => entries().allTextContents()).toEqual(["Soups", "Broths", "desserts"]);
      const indent = (name: string) => entries().filter({ hasText: name }).evaluate((el) => getComputedStyle(el).paddingLeft);
      expect(await indent("Broths")).toBe("32px");
      expect(await indent("Soups")).not.toBe("32px");

      await entries().filter({ hasText: "Broths" }).click();
      await page.waitForURL(`${withHarness.origin}/recipes?category=${broths}`);
      await eventually(() => entries().filter({ hasText: "Broths" }).getAttribute("data-active")).toBe("true");
      await entries().filter({ hasText: "Broths" }).click();
      await page.waitForURL(`${withHarness.origin}/recipes`);

      await call(page, "deleteCategory", soups);
      await eventually(() => entries().allTextContents()).toEqual(["Broths", "desserts"]);
      expect(await indent("Broths")).not.toBe("32px");
    } finally {
      await context.close();
    }
  });

  it("sent nothing beyond 127.0.0.1 and raised no page error", () => {
    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
