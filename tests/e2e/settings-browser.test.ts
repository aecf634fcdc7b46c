/**
 * The settings screen in headless Chromium: the sync code as QR code and link with the
 * mnemonic's words, copying, the relay fields stored trimmed and removed when emptied,
 * categories in the sidebar's tree, a hand-typed mnemonic of 23 words refused, and
 * starting fresh. Nothing leaves 127.0.0.1.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { closedRelay, launchAppProfile, recordOutside, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { KitchenRecipe } from "./kitchen-app/page";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";

const call = harnessCaller<{ createRecipe(recipe: KitchenRecipe): Promise<string> }>();

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const outside: string[] = [];
const pageErrors: string[] = [];

beforeAll(async () => {
  // With the relay settings emptied the page falls back to the build's relay: keep it local.
  process.env["VITE_MORVEL_RELAY_URL"] = closedRelay;
  served = await serveAppPage(path.join(import.meta.dirname, "kitchen-app"));
  delete process.env["VITE_MORVEL_RELAY_URL"];
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-settings-"));
  context = await launchAppProfile(profile, { viewport: { width: 1280, height: 900 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.origin });
  recordOutside(context, [served.origin], outside);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const openSettings = async (): Promise<Page> => {
  const page = context.pages()[0] ?? (await context.newPage());
  recordPageErrors(page, pageErrors);
  await page.goto(`${served.origin}/settings`);
  await page.getByRole("heading", { name: "Settings" }).waitFor();
  return page;
};
const stored = (page: Page, key: string) => page.evaluate((name) => localStorage.getItem(name), key);
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text });

describe("settings", () => {
  it("shows the sync code as QR code and link, copies it, and keeps the relay settings trimmed", async () => {
    const page = await openSettings();
    await page.getByRole("button", { name: "Show My Sync Code" }).click();
    const qr = page.locator('[data-slot="sync-qr"] svg');
    expect(await qr.evaluate((svg) => [svg.getAttribute("width"), svg.getAttribute("height")])).toEqual(["200", "200"]);
    const link = await page.getByRole("textbox", { name: "Sync link" }).inputValue();
    expect(link.startsWith(`${served.origin}/sync#mnemonic=`)).toBe(true);
    await page.getByRole("button", { name: "Show Mnemonic" }).click();
    const mnemonic = await page.getByRole("textbox", { name: "Mnemonic", exact: true }).inputValue();
    expect(mnemonic.split(" ")).toHaveLength(24);
    expect(Buffer.from(link.split("#mnemonic=")[1]!, "base64").toString()).toBe(mnemonic);

    await page.getByRole("button", { name: "Copy sync link" }).click();
    await expect.poll(() => toast(page, "Copied to clipboard").count()).toBe(1);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(link);

    await page.getByLabel("Relay URL").fill(" ws://127.0.0.1:9 ");
    await page.getByLabel("Token").fill(" secret ");
    await page.getByRole("button", { name: "Save & Reconnect" }).click();
    await page.waitForEvent("load");
    expect([await stored(page, "morvel-relay-url"), await stored(page, "morvel-relay-token")]).toEqual(["ws://127.0.0.1:9", "secret"]);
    await page.getByLabel("Relay URL").fill("");
    await page.getByLabel("Token").fill("");
    await page.getByRole("button", { name: "Save & Reconnect" }).click();
    await page.waitForEvent("load");
    expect([await stored(page, "morvel-relay-url"), await stored(page, "morvel-relay-token")]).toEqual([null, null]);
  });

  it("keeps categories in the sidebar's tree and lifts a child when its parent goes", async () => {
    const page = await openSettings();
    await page.getByRole("textbox", { name: "Category name" }).fill("Desserts");
    await page.keyboard.press("Enter");
    await expect.poll(() => toast(page, 'Category "Desserts" created').count()).toBe(1);
    await page.getByRole("textbox", { name: "Category name" }).fill("Cakes");
    await page.getByRole("combobox", { name: "Parent category (optional)" }).click();
    await page.getByRole("option", { name: "Desserts" }).click();
    await page.getByRole("button", { name: "Create category" }).click();
    const sidebarCategories = page.locator('[data-slot="sidebar"] [data-category-depth]');
    await expect
      .poll(() => sidebarCategories.evaluateAll((items) => items.map((item) => `${item.getAttribute("data-category-depth")}:${item.textContent}`)))
      .toEqual(["0:Desserts", "1:Cakes"]);
    await page.getByRole("button", { name: "Delete Desserts" }).click({ force: true });
    await expect
      .poll(() => sidebarCategories.evaluateAll((items) => items.map((item) => `${item.getAttribute("data-category-depth")}:${item.textContent}`)))
      .toEqual(["0:Cakes"]);
  });

  it("refuses 23 typed words, and starting fresh gives a new owner without recipes", async () => {
    const page = await openSettings();
    await page.getByRole("button", { name: "Show Mnemonic" }).click();
    const before = await page.getByRole("textbox", { name: "Mnemonic", exact: true }).inputValue();
    await page.getByRole("button", { name: "Enter Mnemonic Manually" }).click();
    await page.getByRole("textbox", { name: "Mnemonic phrase" }).fill(before.split(" ").slice(0, 23).join(" "));
    await page.getByRole("button", { name: "Sync with this Mnemonic" }).click();
    // Refused at once: no warning about replacing this device's data comes first.
    await expect.poll(() => toast(page, "Invalid mnemonic phrase. Please check and try again.").count()).toBe(1);
    expect(await page.getByRole("alertdialog").count()).toBe(0);

    await call(page, "createRecipe", { title: "Kept before", method: "", lines: [] });
    await page.getByRole("button", { name: "Start Fresh" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Start Fresh" }).click();
    await page.waitForEvent("load");
    await page.getByRole("button", { name: "Show Mnemonic" }).click();
    await expect.poll(() => page.getByRole("textbox", { name: "Mnemonic", exact: true }).inputValue()).not.toBe("");
    expect(await page.getByRole("textbox", { name: "Mnemonic", exact: true }).inputValue()).not.toBe(before);
    await page.goto(`${served.origin}/recipes`);
    await expect.poll(() => page.locator('[data-slot="recipe-count"]').textContent()).toBe("0 recipes");

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
