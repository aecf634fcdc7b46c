/**
 * Pictures in a real page (headless Chromium): scaled to at most 1920 px a
 * side and stored as JPEG data addresses; a file that is no picture stores
 * nothing.
 */
import path from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { chromium, type Browser } from "playwright-core";
import { harnessCaller } from "./pageHarness";
import { serveFixturePage, type ServedPage } from "./pageServer";

let served: ServedPage;
let browser: Browser;

beforeAll(async () => {
  served = await serveFixturePage(path.resolve(import.meta.dirname, "recipe-pictures"));
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
});

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

interface Harness {
  createRecipe(): string;
  uploadPicture(recipeId: string, width: number, height: number, type: string, noisy?: boolean): Promise<string>;
  uploadText(recipeId: string): Promise<string>;
  storedPictures(recipeId: string): Promise<Array<{ prefix: string; width: number; height: number }>>;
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
    { prefix: "data:image/jpeg;base64,", width: storedWidth, height: storedHeight },
  ]);
  await page.close();
});

it("a photo too detailed for one write at 1920 px is stored at 1280 px rather than refused", async () => {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const recipeId = await call(page, "createRecipe");
  expect(await call(page, "uploadPicture", recipeId, 4000, 3000, "image/png", true)).toBe("stored");
  await expect.poll(() => call(page, "storedPictures", recipeId)).toEqual([{ prefix: "data:image/jpeg;base64,", width: 1280, height: 960 }]);
  await page.close();
});

it("a file that is not a picture stores nothing", async () => {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const recipeId = await call(page, "createRecipe");
  expect(await call(page, "uploadText", recipeId)).toBe("failed: Failed to load image");
  await new Promise((resolve) => setTimeout(resolve, 300));
  expect(await call(page, "storedPictures", recipeId)).toEqual([]);
  await page.close();
});
