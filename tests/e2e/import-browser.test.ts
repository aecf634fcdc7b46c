/**
 * Importing in headless Chromium through the application's own screens: an export
 * archive through "Import File" (bad entries skipped, no handler of the imported
 * method ever runs), a file of another kind refused, and the import page taking a
 * recipe from the browser extension or giving up after 5 s. While an import
 * runs, leaving or reloading the page asks the browser's question.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { strToU8 } from "fflate";
import { keepRelayLocal, launchAppBrowser, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import type { ServedPage } from "./pageServer";
import { screenshot } from "./screenshots";
import { harnessCaller } from "./pageHarness";
import { paprikaRecipe, zipFiles } from "./importArchive";
import type { StoredRecipe } from "./import-app/page";
import { holdImportAfterFirstBatch } from "./import-app/trickle";

type Harness = { storedRecipes: () => Promise<StoredRecipe[]>; recipeCount: () => number };
const call = harnessCaller<Harness>();

let served: ServedPage;
let browser: Browser;

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "import-app"));
  browser = await launchAppBrowser();
});

afterAll(async () => {
  await browser?.close();
  await served?.close();
});

const openPage = async (width = 1200, height = 800) => {
  const context = await browser.newContext({ viewport: { width, height } });
  await keepRelayLocal(context);
  const page = await context.newPage();
  const errors: string[] = [];
  const alerts: string[] = [];
  recordPageErrors(page, errors);
  page.on("dialog", (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  return { context, page, errors, alerts };
};

/** A small JPEG drawn by the browser, as base64. */
const photo = (page: Page, colour: string) =>
  page.evaluate((fill) => {
    const canvas = document.createElement("canvas");
    canvas.width = 320;
    canvas.height = 240;
    const context = canvas.getContext("2d")!;
    context.fillStyle = fill;
    context.fillRect(0, 0, 320, 240);
    return canvas.toDataURL("image/jpeg", 0.9).split(",")[1]!;
  }, colour);

const chooseFile = async (page: Page, name: string, buffer: Buffer) => {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByTestId("import-drop-zone").click()]);
  await chooser.setFiles({ name, mimeType: "application/octet-stream", buffer });
};

describe("import in a browser", () => {
  it("imports an archive through Import File: good recipes stored, bad entries skipped, no handler ran", async () => {
    const { context, page, errors, alerts } = await openPage();
    try {
      await page.goto(`${served.origin}/recipes`);
      await page.getByRole("button", { name: "Import File" }).click();
      await expect.poll(() => page.getByRole("dialog").getByText("Import Recipes", { exact: true }).isVisible()).toBe(true);

      // A file of another kind: the alert, and nothing chosen.
      await chooseFile(page, "shopping.txt", Buffer.from("milk"));
      await expect.poll(() => alerts).toEqual(["Unsupported file type. Supported formats: .paprikarecipes, .paprikarecipe"]);
      expect(await page.getByText("Drop your file here or click to browse").isVisible()).toBe(true);

      // A drop holding no file (words dragged from another program) says so and chooses nothing.
      const words = await page.evaluateHandle(() => {
        const transfer = new DataTransfer();
        transfer.setData("text/plain", "2 lemons");
        return transfer;
      });
      await page.getByTestId("import-drop-zone").dispatchEvent("drop", { dataTransfer: words });
      await expect.poll(() => alerts.at(-1)).toBe("Nothing that was dropped is a file. Drop an export file, or click to browse.");
      expect(await page.getByText("Drop your file here or click to browse").isVisible()).toBe(true);

      const hostile = '1. Preheat the oven\n2. Bake <img src="x" onerror="window.__handlerRan = true"> until golden\n<script>window.__handlerRan = true</script>';
      const archive = zipFiles({
        "Lemon Tart.paprikarecipe": paprikaRecipe({ name: "Lemon Tart", rating: 5, categories: ["Dessert", "Baking"], ingredients: "**Crust**\n200 g flour\n3 lemons", directions: hostile, photoBase64: await photo(page, "#e8c547") }),
        "Broken.paprikarecipe": strToU8("this is not gzip"),
        "Tomato Soup.paprikarecipe": paprikaRecipe({ name: "Tomato Soup", rating: 3, categories: ["Soup"], ingredients: "6 tomatoes", directions: "Simmer.", photoBase64: await photo(page, "#c0392b") }),
        "readme.txt": strToU8("exported recipes"),
        "Green Salad.paprikarecipe": paprikaRecipe({ name: "Green Salad", rating: 4, categories: ["Salad"], ingredients: "1 lettuce", directions: "Toss.", photoBase64: await photo(page, "#6b8e4e") }),
      });
      await chooseFile(page, "My Recipes.paprikarecipes", archive);
      await expect.poll(() => page.getByText("My Recipes.paprikarecipes").isVisible()).toBe(true);
      await screenshot(page, "import-dialog-chosen.png");
      await page.getByRole("button", { name: "Import", exact: true }).click();

      // The broken entry is skipped and named; the others are stored.
      await expect.poll(() => page.getByText("Import Finished with Errors").isVisible(), { timeout: 30_000 }).toBe(true);
      expect(await page.getByRole("dialog").innerText()).toContain("Successfully imported 3 recipes (1 failed)");
      expect(await page.getByRole("dialog").innerText()).toContain("• Failed to import: Broken.paprikarecipe (");
      await screenshot(page, "import-dialog-complete.png");
      await page.getByRole("button", { name: "Done" }).click();

      await expect.poll(() => call(page, "recipeCount"), { timeout: 15_000 }).toBe(3);
      const stored = await call(page, "storedRecipes");
      expect(stored.map(({ title, rating, tags, ingredients }) => ({ title, rating, tags, ingredients }))).toEqual([
        { title: "Green Salad", rating: 8, tags: ["Salad"], ingredients: ["1 lettuce"] },
        { title: "Lemon Tart", rating: 10, tags: ["Dessert", "Baking"], ingredients: ["200 g flour", "3 lemons"] },
        { title: "Tomato Soup", rating: 6, tags: ["Soup"], ingredients: ["6 tomatoes"] },
      ]);
      await expect.poll(async () => (await call(page, "storedRecipes")).map((r) => r.images.map((i) => i.head)), { timeout: 15_000 }).toEqual([
        ["data:image/jpeg;base64,"],
        ["data:image/jpeg;base64,"],
        ["data:image/jpeg;base64,"],
      ]);
      const tart = stored.find((recipe) => recipe.title === "Lemon Tart")!;
      expect(tart.method).toMatch(/<ol>\s*<li>/);
      expect(tart.method).toContain("Preheat the oven");
      expect(tart.method).not.toMatch(/<img|<script|onerror/);

      // The cards show the pictures; nothing the method carried ever ran.
      await expect.poll(() => page.locator('[data-slot="recipe-card"] img[src^="data:image/jpeg"]').count(), { timeout: 15_000 }).toBe(3);
      await screenshot(page, "import-library-after.png");
      expect(await page.evaluate(() => (window as { __handlerRan?: boolean }).__handlerRan)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each([
    [390, 844],
    [1280, 800],
  ])("shows a damaged entry's result whole inside the dialog at %i px, with both buttons there and working", async (width, height) => {
    const { context, page, errors } = await openPage(width, height);
    try {
      const damaged = "Grandmothers-handwritten-notebook-of-family-recipes-page-forty-two-smudged.paprikarecipe";
      const archive = zipFiles({
        "Pea Soup.paprikarecipe": paprikaRecipe({ name: "Pea Soup", ingredients: "500 g peas", directions: "Simmer." }),
        [damaged]: strToU8("this is not gzip"),
      });
      await page.goto(`${served.origin}/recipes`);
      await page.getByRole("button", { name: "Import File" }).click();
      const dialog = page.getByRole("dialog");
      const importOnce = async () => {
        await chooseFile(page, "Family Recipes.paprikarecipes", archive);
        await page.getByRole("button", { name: "Import", exact: true }).click();
        await expect.poll(() => page.getByText("Import Finished with Errors").isVisible(), { timeout: 30_000 }).toBe(true);
      };
      await importOnce();

      // Every text and both buttons lie inside the dialog and the window, and no text is cut.
      const frame = (await dialog.boundingBox())!;
      const shown = [
        dialog.getByText("Import Finished with Errors"),
        dialog.getByText("(1 failed)"),
        dialog.locator("li").filter({ hasText: damaged }),
        dialog.getByRole("button", { name: "Import More" }),
        dialog.getByRole("button", { name: "Done" }),
      ];
      for (const element of shown) {
        const box = (await element.boundingBox())!;
        const where = `${await element.textContent()} at ${JSON.stringify(box)} in ${JSON.stringify(frame)}`;
        expect(box.x, where).toBeGreaterThanOrEqual(frame.x);
        expect(box.x + box.width, where).toBeLessThanOrEqual(frame.x + frame.width + 0.5);
        expect(box.y + box.height, where).toBeLessThanOrEqual(Math.min(frame.y + frame.height, height) + 0.5);
        expect(await element.evaluate((node) => node.scrollWidth <= node.clientWidth || node.clientWidth === 0), where).toBe(true);
      }
      expect(await dialog.evaluate((node) => node.scrollWidth <= node.clientWidth)).toBe(true);
      expect(await dialog.locator("li").textContent()).toContain(`Failed to import: ${damaged} (`);
      await screenshot(page, `import-result-failed-${width}.png`);

      await dialog.getByRole("button", { name: "Import More" }).click();
      await expect.poll(() => page.getByText("Drop your file here or click to browse").isVisible()).toBe(true);
      await importOnce();
      await dialog.getByRole("button", { name: "Done" }).click();
      await expect.poll(() => dialog.count()).toBe(0);
      await expect.poll(() => call(page, "recipeCount"), { timeout: 15_000 }).toBe(2);
      expect(errors).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it("keeps an imported recipe's 20 lines in order in the sheet, cook mode's checklist and print", async () => {
    const { context, page, errors } = await openPage();
    try {
      const foods = ["flour", "sugar", "butter", "eggs", "milk", "salt", "yeast", "honey", "lemon", "vanilla",
        "cream", "almonds", "raisins", "cinnamon", "nutmeg", "cocoa", "rum", "water", "oats", "apples"];
      const lines = foods.map((food, i) => `${i + 1} g ${food}`);
      const tags = ["Zest", "Yule", "Xmas", "Winter", "Vegan", "Urban", "Tea", "Sweet", "Rich", "Quick", "Party", "Oven"];
      const recipes = ["Fruit Loaf", "Harvest Cake", "Spice Bun"];
      const archive = zipFiles(
        Object.fromEntries(
          recipes.map((name) => [`${name}.paprikarecipe`, paprikaRecipe({ name, categories: tags, ingredients: lines.join("\n"), directions: "Bake it all." })]),
        ),
      );
      await page.goto(`${served.origin}/recipes`);
      await page.getByRole("button", { name: "Import File" }).click();
      await chooseFile(page, "Baking.paprikarecipes", archive);
      await page.getByRole("button", { name: "Import", exact: true }).click();
      await expect.poll(() => page.getByText("Import Complete!").isVisible(), { timeout: 30_000 }).toBe(true);
      await page.getByRole("button", { name: "Done" }).click();
      expect((await call(page, "storedRecipes")).map((recipe) => [recipe.ingredients, recipe.tags])).toEqual(recipes.map(() => [lines, tags]));

      await page.locator('[data-slot="recipe-card"]').filter({ hasText: "Harvest Cake" }).click();
      const view = page.getByRole("dialog");
      await expect.poll(() => view.locator("li").allTextContents()).toEqual(lines.map((line) => `•${line}`));
      await screenshot(page, "import-lines-in-order-sheet.png");

      await view.getByRole("button", { name: "More options" }).click();
      const popup = page.waitForEvent("popup");
      await page.getByRole("menuitem", { name: "Print Recipe" }).click();
      const printed = await popup;
      await printed.waitForLoadState();
      expect(await printed.locator(".ingredients li").allTextContents()).toEqual(lines);
      expect(await printed.locator(".tags span").allTextContents()).toEqual(tags);
      await printed.close();

      await view.getByRole("button", { name: "Cook", exact: true }).click();
      await page.keyboard.press("i");
      const panel = page.locator('[data-slot="ingredient-panel"]');
      await expect.poll(() => panel.getByRole("button").filter({ hasText: / g / }).allTextContents()).toEqual(lines);
      await screenshot(page, "import-lines-in-order-cook.png");
      expect(errors).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it("the import page stores a recipe the extension posts and opens it", async () => {
    const { context, page, errors } = await openPage(390, 844);
    try {
      await page.addInitScript(() => {
        // The extension: answers the page's first ready message with one recipe.
        let sent = false;
        window.addEventListener("message", (event) => {
          if (sent || (event.data as { type?: string })?.type !== "morvel:import:ready") return;
          sent = true;
          window.postMessage(
            {
              type: "morvel:import",
              sourceUrl: "https://cooking.example/shakshuka",
              recipe: {
                title: "Shakshuka",
                ingredients: ["4 eggs", "1 can tomatoes"],
                categories: ["Breakfast"],
                images: ["javascript:alert(1)"],
                instructions: '<p>Simmer <b onmouseover="window.__handlerRan = true">gently</b></p><script>window.__handlerRan = true</script>',
                rating: 9,
              },
            },
            location.origin,
          );
        });
      });
      await page.goto(`${served.origin}/import`);
      await page.waitForURL(/\/recipes\?recipeId=/);
      await expect.poll(() => call(page, "recipeCount"), { timeout: 15_000 }).toBe(1);
      const [stored] = await call(page, "storedRecipes");
      expect(stored).toMatchObject({
        title: "Shakshuka",
        rating: 9,
        url: "https://cooking.example/shakshuka",
        method: "<p>Simmer <b>gently</b></p>",
        ingredients: ["4 eggs", "1 can tomatoes"],
        tags: ["Breakfast"],
        images: [],
      });
      expect(await page.evaluate(() => (window as { __handlerRan?: boolean }).__handlerRan)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it("the import page without an extension shows the error after 5 s", async () => {
    const { context, page, errors } = await openPage(390, 844);
    try {
      await page.goto(`${served.origin}/import`);
      await page.getByText("Importing recipe...").waitFor();
      await screenshot(page, "import-page-loading-phone.png");
      const started = Date.now();
      await page.getByText("No recipe data received. Make sure the Morvel extension is installed.").waitFor({ timeout: 10_000 });
      expect(Date.now() - started).toBeGreaterThan(3_500);
      expect(await page.getByRole("heading", { name: "Import Failed" }).isVisible()).toBe(true);
      await screenshot(page, "import-page-error-phone.png");
      await page.getByRole("button", { name: "Go to Recipes" }).click();
      await page.waitForURL(`${served.origin}/recipes`);
      expect(errors).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it("asks before the page is reloaded or closed while an import runs, and not once it is done", async () => {
    const { context, page } = await openPage();
    page.removeAllListeners("dialog");
    const asked: string[] = [];
    page.on("dialog", (dialog) => {
      asked.push(dialog.type());
      // Stay.
      void dialog.dismiss();
    });
    type ImportHarness = {
      dropOnImportDialog: (file: File) => boolean;
      exportFile: (count: number, name: string, options: { photos: boolean }) => File;
      unsavedEdits: () => boolean;
    };
    try {
      // The first batch of 25 recipes, then nothing until released: every recipe written is stored and the page is idle.
      await page.addInitScript(holdImportAfterFirstBatch());
      await page.goto(`${served.origin}/recipes`);
      await page.getByRole("button", { name: "Import File" }).click();
      await page.getByTestId("import-drop-zone").waitFor();
      await page.evaluate(() => {
        const harness = (window as unknown as { harness: ImportHarness }).harness;
        harness.dropOnImportDialog(harness.exportFile(100, "Library.paprikarecipes", { photos: false }));
      });
      await page.getByRole("button", { name: "Import", exact: true }).click();
      // The dialog's count is of stored recipes.
      const idleMidImport = () =>
        page.evaluate(() => {
          const harness = (window as unknown as { harness: ImportHarness }).harness;
          const stored = Number(/Importing recipes\.\.\.\s*(\d+) of \d+ recipes/.exec(document.body.innerText)?.[1] ?? 0);
          return stored >= 25 && stored < 100 && !harness.unsavedEdits();
        });
      await expect.poll(idleMidImport, { timeout: 60_000 }).toBe(true);

      void page.evaluate(() => location.reload());
      await expect.poll(() => asked).toEqual(["beforeunload"]);
      await expect.poll(idleMidImport, { timeout: 60_000 }).toBe(true);
      await page.close({ runBeforeUnload: true });
      await expect.poll(() => asked).toEqual(["beforeunload", "beforeunload"]);
      expect(page.isClosed()).toBe(false);
      await page.evaluate(() => (window as unknown as { releaseImport: () => void }).releaseImport());

      await expect.poll(() => page.getByText("Import Complete!").isVisible(), { timeout: 300_000 }).toBe(true);
      const closed = new Promise<void>((resolve) => page.once("close", () => resolve()));
      await page.close({ runBeforeUnload: true });
      await closed;
      expect(asked).toEqual(["beforeunload", "beforeunload"]);
    } finally {
      await context.close();
    }
  }, 600_000);
});
