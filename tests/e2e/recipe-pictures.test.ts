/**
 * Pictures in a real page (headless Chromium): scaled to at most 1920 px a
 * side and stored as JPEG data addresses, see-through parts white, encoded in
 * a worker rather than on the page's thread; a file that is no picture stores
 * nothing.
 */
import path from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchAppBrowser } from "./appBrowser";
import { harnessCaller } from "./pageHarness";
import { serveFixturePage, type ServedPage } from "./pageServer";

let served: ServedPage;
let browser: Browser;

beforeAll(async () => {
  served = await serveFixturePage(path.resolve(import.meta.dirname, "recipe-pictures"));
  browser = await launchAppBrowser();
});

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

interface Harness {
  createRecipe(): string;
  uploadPicture(recipeId: string, width: number, height: number, type: string, noisy?: boolean): Promise<string>;
  uploadText(recipeId: string): Promise<string>;
  storedPictures(recipeId: string): Promise<Array<{ prefix: string; width: number; height: number; whiteCorner: boolean }>>;
  pageJpegEncodes(): number;
}

const call = harnessCaller<Harness>();

it.each([
  [4000, 3000, "image/jpeg", 1920, 1440],
  [1000, 3000, "image/png", 640, 1920],
  [800, 600, "image/png", 800, 600],
])("a %ix%i picture (%s) is stored as a %ix%i JPEG", async (width, height, type, storedWidth, storedHeight) => {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const recipeId = await call(page, "createRecipe");
  expect(await call(page, "uploadPicture", recipeId, width, height, type)).toBe("stored");
  await expect.poll(() => call(page, "storedPictures", recipeId)).toEqual([
    // A see-through corner of a PNG comes out white; a JPEG has none (its corner was black).
    { prefix: "data:image/jpeg;base64,", width: storedWidth, height: storedHeight, whiteCorner: type === "image/png" },
  ]);
  expect(await call(page, "pageJpegEncodes")).toBe(0);
  await page.close();
});

it("a photo too detailed for one write at 1920 px is stored at 1280 px rather than refused", async () => {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const recipeId = await call(page, "createRecipe");
  expect(await call(page, "uploadPicture", recipeId, 4000, 3000, "image/png", true)).toBe("stored");
  await expect.poll(() => call(page, "storedPictures", recipeId)).toEqual([{ prefix: "data:image/jpeg;base64,", width: 1280, height: 960, whiteCorner: expect.any(Boolean) }]);
  await page.close();
});

it("a file that is not a picture stores nothing", async () => {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const recipeId = await call(page, "createRecipe");
  expect(await call(page, "uploadText", recipeId)).toBe("failed: Failed to load image");
  // A picture stored by the failed upload would have reached the store before this later read.
  expect(await call(page, "storedPictures", recipeId)).toEqual([]);
  await page.close();
});
