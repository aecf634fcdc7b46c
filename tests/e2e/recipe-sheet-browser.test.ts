/**
 * The recipe sheet in the application, in headless Chromium: a new recipe
 * with every field filled and the sheet closed with Escape straight after the
 * last keystroke is all there after a reload and after the browser restarts;
 * pictures (upload, make the second the main one, delete through the
 * confirmation, a file that is no picture); copying as text; printing; a
 * method carrying an event handler runs nothing in the sheet or in print;
 * keys typed into the method before its editor is made are kept; and the
 * method's toolbar shows from its first frame what the editor will show.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { keepRelayLocal, launchAppProfile, recordOutside, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import { screenshot, screenshotsWanted } from "./screenshots";

let served: ServedPage;
let profile: string;
const pageErrors: string[] = [];
const outside: string[] = [];

beforeAll(async () => {
  served = await serveAppPage(path.resolve(import.meta.dirname, "recipe-sheet-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-sheet-profile-"));
});

afterAll(async () => {
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

interface Harness {
  createRecipe(title: string, method: string): Promise<string>;
  detail(id: string): Promise<{ images: Array<{ image: string }>; ingredients: Array<{ item: string }>; method: string } | null>;
}
const call = harnessCaller<Harness>();

const start = async (): Promise<{ context: BrowserContext; page: Page }> => {
  const context = await launchAppProfile(profile, { viewport: { width: 1280, height: 800 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.origin });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside, /^(data|blob|about):/);
  opened.push(context);
  const page = context.pages()[0] ?? (await context.newPage());
  recordPageErrors(page, pageErrors);
  return { context, page };
};

const opened: BrowserContext[] = [];
afterEach(async () => {
  // A failed step leaves its browser open; the next test needs the profile.
  for (const context of opened.splice(0)) await context.close().catch(() => {});
});

const title = "Grandma's <best> lemon & thyme roast";
const lines = ["1 whole chicken", "2 lemons & <zest>", "4 sprigs thyme"];
const sheet = (page: Page) => page.locator('[data-slot="sheet-content"]');
const openSection = async (page: Page, name: string) => {
  const toggle = sheet(page).getByRole("button", { name });
  if ((await toggle.getAttribute("aria-expanded")) !== "true") await toggle.click();
};
const closeSheet = async (page: Page) => {
  await page.keyboard.press("Escape");
  await page.waitForURL((url) => !url.searchParams.has("recipeId"));
};
const openRecipe = async (page: Page, name: string) => {
  await page.getByText(name, { exact: true }).first().click();
  await expect.poll(() => page.locator('textarea[aria-label="Recipe Title"]').inputValue()).toBe(name);
};

const expectEveryField = async (page: Page) => {
  await page.goto(`${served.origin}/recipes`);
  await openRecipe(page, title);
  const view = sheet(page);
  await expect.poll(() => view.getByRole("slider", { name: "Rating" }).getAttribute("aria-valuenow")).toBe("8");
  expect(await view.getByLabel("Description").inputValue()).toBe("Sunday lunch, the way it always was.");
  await openSection(page, "Prep & Cook Times");
  expect(await view.getByLabel("Servings").inputValue()).toBe("6");
  expect(await view.getByLabel("Prep Time").inputValue()).toBe("15 mins");
  expect(await view.getByLabel("Cook Time").inputValue()).toBe("1 hour 20 mins");
  expect(await view.getByLabel("Total Time").inputValue()).toBe("1 hour 35 mins");
  await openSection(page, "Source & Tags");
  await expect.poll(() => view.getByText("www.example.org").count()).toBe(1);
  expect(await view.locator('[data-slot="badge"]').allTextContents()).toEqual(["Sunday", "roast"]);
  expect(await view.locator("li").allTextContents()).toEqual(lines.map((line) => `•${line}`));
  expect(await view.locator(".method-editor .ProseMirror").textContent()).toBe("Rest the bird for 15 minutes.");
};

const pictureFile = async (page: Page, hue: number, width = 1200, height = 900) => {
  const data = await page.evaluate(
    ([h, w, ht]) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = ht;
      const context = canvas.getContext("2d")!;
      context.fillStyle = `hsl(${h} 70% 50%)`;
      context.fillRect(0, 0, w, ht);
      return canvas.toDataURL("image/png").split(",")[1]!;
    },
    [hue, width, height] as const,
  );
  return { name: `picture-${hue}.png`, mimeType: "image/png", buffer: Buffer.from(data, "base64") };
};

describe("the recipe sheet in a browser", () => {
  let recipeId = "";

  it("stores every field of a new recipe closed with Escape at once, across a reload and a browser restart", async () => {
    let { context, page } = await start();
    await page.goto(`${served.origin}/recipes`);
    await page.getByRole("button", { name: "Add Recipe" }).first().click();
    await page.waitForURL((url) => url.searchParams.has("recipeId"));
    recipeId = new URL(page.url()).searchParams.get("recipeId")!;
    const view = sheet(page);

    await view.locator('textarea[aria-label="Recipe Title"]').fill(title);
    const stars = view.getByRole("slider", { name: "Rating" });
    const box = (await stars.boundingBox())!;
    await stars.click({ position: { x: box.width * 0.8, y: box.height / 2 } });
    await view.getByLabel("Description").fill("Sunday lunch, the way it always was.");
    await openSection(page, "Prep & Cook Times");
    await view.getByLabel("Servings").fill("6");
    await view.getByLabel("Prep Time").fill("15 mins");
    await view.getByLabel("Cook Time").fill("1 hour 20 mins");
    await view.getByLabel("Total Time").fill("1 hour 35 mins");
    await openSection(page, "Source & Tags");
    await view.getByRole("button", { name: "https://..." }).click();
    await view.getByLabel("Source URL", { exact: true }).fill("https://www.example.org/roast");
    await view.getByRole("button", { name: "Add", exact: true }).click();
    await view.getByLabel("New tag").fill("Sunday");
    await page.keyboard.press("Enter");
    await page.keyboard.type("roast,");
    // Letter case differs only: nothing is added and the input empties.
    await page.keyboard.type("SUNDAY");
    await page.keyboard.press("Enter");
    expect(await view.getByLabel("New tag").inputValue()).toBe("");
    await view.getByRole("button", { name: "Done" }).click();
    await view.getByText("Tap to add ingredients...").click();
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest(".ingredients-editor") != null)).toBe(true);
    await page.keyboard.type(lines.join("\n"));
    await view.locator(".method-editor .ProseMirror").click();
    await page.keyboard.type("Rest the bird for 15 minutes.");
    await closeSheet(page);

    await page.reload();
    await expectEveryField(page);
    await closeSheet(page);
    await context.close();

    ({ context, page } = await start());
    await expectEveryField(page);
    await screenshot(page, "morvel-sheet-1280.png");
    await closeSheet(page);
    await context.close();
  });

  it("uploads pictures, makes the second the main one on the card, deletes one after asking, refuses a file that is no picture", async () => {
    const { context, page } = await start();
    await page.goto(`${served.origin}/recipes?recipeId=${recipeId}`);
    const view = sheet(page);
    await view.getByTestId("recipe-image-input").setInputFiles(await pictureFile(page, 10, 4000, 3000));
    await view.getByRole("button", { name: "Edit Image" }).click();
    const dialog = page.getByRole("dialog", { name: "Manage Images" });
    await dialog.getByTestId("manage-image-input").setInputFiles(await pictureFile(page, 220));
    await expect.poll(() => dialog.getByRole("img").count()).toBe(2);
    expect(await dialog.getByText("2 images - use arrows to reorder, first image is the main image").count()).toBe(1);
    const [first, second] = await dialog.getByRole("img").evaluateAll((images) => images.map((image) => (image as HTMLImageElement).src));

    const secondTile = dialog.getByTestId("manage-image").nth(1);
    await secondTile.click();
    await secondTile.getByRole("button", { name: "Move up (make main)" }).click();
    await expect.poll(() => dialog.getByRole("img", { name: "Recipe image 1" }).getAttribute("src")).toBe(second);

    // A text file: the failure toast, nothing stored.
    await dialog.getByTestId("manage-image-input").setInputFiles({ name: "notes.png", mimeType: "image/png", buffer: Buffer.from("not a picture") });
    await expect.poll(() => page.getByText("Failed to upload image. The file may be too large or in an unsupported format.").count()).toBe(1);
    expect((await call(page, "detail", recipeId))?.images).toHaveLength(2);

    await page.keyboard.press("Escape");
    await expect.poll(() => dialog.count()).toBe(0);
    await closeSheet(page);
    const card = page.locator(`img[src="${second}"]`);
    await expect.poll(() => card.count()).toBeGreaterThan(0);
    expect(await page.locator(`img[src="${first}"]`).count()).toBe(0);

    await openRecipe(page, title);
    await view.getByRole("button", { name: "Manage Images" }).click();
    await dialog.getByTestId("manage-image").nth(1).click();
    await dialog.getByTestId("manage-image").nth(1).getByRole("button", { name: "Delete image" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Image" });
    expect(await confirm.getByText("Are you sure you want to delete this image? This action cannot be undone.").count()).toBe(1);
    await confirm.getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => dialog.getByRole("img").count()).toBe(1);
    expect((await call(page, "detail", recipeId))?.images).toHaveLength(1);
    await context.close();
  });

  it("copies the recipe as text and prints a page with no script", async () => {
    const { context, page } = await start();
    await page.goto(`${served.origin}/recipes?recipeId=${recipeId}`);
    const view = sheet(page);
    await expect.poll(() => view.locator('textarea[aria-label="Recipe Title"]').inputValue()).toBe(title);
    // The menu's fade-out is held until it has been pressed for again.
    const heldFade = await page.addStyleTag({ content: '[role="menu"][data-state="closed"] { animation-duration: 1000s !important; }' });
    await view.getByRole("button", { name: "More options" }).click();
    await page.getByRole("menuitem", { name: "Copy as Text" }).click();
    await expect.poll(() => page.getByText("Recipe copied to clipboard").count()).toBe(1);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      [
        title,
        "",
        "Prep Time: 15 mins",
        "Cook Time: 1 hour 20 mins",
        "Total Time: 1 hour 35 mins",
        "Servings: 6",
        "",
        "Ingredients:",
        ...lines.map((line) => `- ${line}`),
        "",
        "Method:",
        "Rest the bird for 15 minutes.",
        "",
        "Source: https://www.example.org/roast",
      ].join("\n"),
    );

    // Pressed again while the last menu is still fading out (as after the print dialog in
    // the window, where the fade stands still while the dialog is up), the menu opens and
    // stays open. Meanwhile the rest is hidden from assistive technology, so the button
    // is found by its label.
    expect(await page.locator('[role="menu"]').getAttribute("data-state")).toBe("closed");
    await view.locator('button[aria-label="More options"]').click();
    await expect.poll(() => page.locator('[role="menu"]').getAttribute("data-state")).toBe("open");
    await heldFade.evaluate((style) => (style as Element).remove());
    const popup = page.waitForEvent("popup");
    await page.getByRole("menuitem", { name: "Print Recipe" }).click();
    const printed = await popup;
    expect(await printed.title()).toBe(title);
    expect(await printed.locator("h1").textContent()).toBe(title);
    expect(await printed.locator("h2").allTextContents()).toEqual(["Ingredients", "Method"]);
    expect(await printed.locator("script").count()).toBe(0);
    expect(await printed.locator(".image img").getAttribute("src")).toMatch(/^data:image\/jpeg;base64,/);

    // A refused print window is said, not passed over in silence.
    await printed.close();
    await page.evaluate(() => (window.open = () => null));
    await view.getByRole("button", { name: "More options" }).click();
    await page.getByRole("menuitem", { name: "Print Recipe" }).click();
    await expect
      .poll(() => page.getByText("The print window could not be opened, so nothing was printed. Try Print Recipe again.").count())
      .toBe(1);
    await page.setViewportSize({ width: 390, height: 844 });
    await screenshot(page, "morvel-print-refused-390.png");
    await context.close();
  });

  it("lays the sheet out in one column on a phone", async () => {
    const { page } = await start();
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto(`${served.origin}/recipes?recipeId=${recipeId}`);
    const view = sheet(page);
    await expect.poll(() => view.locator('textarea[aria-label="Recipe Title"]').inputValue()).toBe(title);
    expect(await view.getByLabel("Description").inputValue()).toBe("Sunday lunch, the way it always was.");
    const picture = (await view.getByRole("button", { name: "Edit Image" }).boundingBox())!;
    const titleBox = (await view.locator('textarea[aria-label="Recipe Title"]').boundingBox())!;
    // The picture spans the width, the title under it.
    expect(picture.width).toBeGreaterThan(300);
    expect(titleBox.y).toBeGreaterThan(picture.y + picture.height - 1);
    if (screenshotsWanted()) await page.waitForTimeout(500);
    await screenshot(page, "morvel-sheet-390.png");
  });

  it("runs nothing from a method holding an event handler, in the sheet or in print", async () => {
    const { context, page } = await start();
    await page.goto(`${served.origin}/recipes`);
    const id = await call(page, "createRecipe", "Hostile method", '<p>Mix.</p><img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script>');
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await expect.poll(() => sheet(page).locator(".method-editor .ProseMirror").textContent()).toBe("Mix.");
    await sheet(page).getByRole("button", { name: "More options" }).click();
    const popup = page.waitForEvent("popup");
    await page.getByRole("menuitem", { name: "Print Recipe" }).click();
    const printed = await popup;
    await printed.waitForLoadState();
    // Without the picture and the script, nothing is left that could run later.
    await expect.poll(() => printed.locator(".method").innerHTML()).toBe("<p>Mix.</p>");
    expect(await printed.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
    expect(await page.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
    await context.close();
  });

  it("keeps the other fields when the title is emptied and the sheet closed at once", async () => {
    const { page } = await start();
    await page.goto(`${served.origin}/recipes`);
    const id = await call(page, "createRecipe", "Keep this title", "<p>Stir.</p>");
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    const view = sheet(page);
    await expect.poll(() => view.locator('textarea[aria-label="Recipe Title"]').inputValue()).toBe("Keep this title");
    await view.locator('textarea[aria-label="Recipe Title"]').fill("");
    await view.getByLabel("Description").fill("Still saved");
    await closeSheet(page);
    await page.reload();
    await openRecipe(page, "Keep this title");
    expect(await view.getByLabel("Description").inputValue()).toBe("Still saved");
  });

  it("closes a restored sheet of a recipe that is gone and says so; a new recipe's sheet stays", async () => {
    const { page } = await start();
    const opened = Date.now();
    await page.goto(`${served.origin}/recipes`);
    const gone = "GoneGoneGoneGoneGone00";
    // The page records the route it shows once it has drawn; set ours after that, or it is overwritten.
    const recorded = () => page.evaluate(() => JSON.parse(localStorage.getItem("morvel-nav-state") ?? "null") as { path: string; timestamp: number } | null);
    await expect.poll(async () => { const state = await recorded(); return state !== null && state.path === "/recipes" && state.timestamp >= opened; }, { timeout: 30_000 }).toBe(true);
    await page.evaluate((path) => localStorage.setItem("morvel-nav-state", JSON.stringify({ path, timestamp: Date.now() })), `/recipes?recipeId=${gone}`);
    await page.goto(`${served.origin}/`);
    await expect.poll(() => page.getByText("This recipe no longer exists.").isVisible(), { timeout: 20_000 }).toBe(true);
    await page.waitForURL(`${served.origin}/recipes`);
    await expect.poll(() => sheet(page).count()).toBe(0);

    await page.getByRole("button", { name: "Add Recipe" }).first().click();
    await page.waitForURL(/\/recipes\?recipeId=[\w-]{22}$/);
    await expect.poll(() => sheet(page).locator('textarea[aria-label="Recipe Title"]').isVisible(), { timeout: 20_000 }).toBe(true);
    expect(page.url()).toMatch(/recipeId=/);
  });

  it("keeps what is typed into the method pressed before its editor is made", async () => {
    const { page } = await start();
    await page.goto(`${served.origin}/recipes`);
    const id = await call(page, "createRecipe", "Typed at once", "<p>Stir the pot.</p>");
    const card = (await page.getByText("Typed at once", { exact: true }).first().boundingBox())!;
    // No frame callback runs from here, so the sheet never gets past its first frame.
    await page.evaluate(() => {
      window.requestAnimationFrame = () => 0;
    });
    await page.mouse.click(card.x + card.width / 2, card.y + card.height / 2);
    const method = sheet(page).getByRole("textbox", { name: "Method" });
    await expect.poll(() => method.textContent()).toBe("Stir the pot.");
    expect(await sheet(page).locator(".ProseMirror").count()).toBe(0);
    // Past the end of the line: the caret goes after its last word.
    const line = (await method.locator("p").boundingBox())!;
    await page.mouse.click(line.x + line.width - 4, line.y + line.height / 2);
    await page.keyboard.type(" Serve hot.");
    await expect.poll(async () => (await call(page, "detail", id))?.method).toBe("<p>Stir the pot. Serve hot.</p>");
  });

  it("draws the method's toolbar before its editor is made as the editor will show it", async () => {
    const { page } = await start();
    const toolbar = async () => {
      const bar = sheet(page).locator(".method-editor");
      const pressed = async (name: string) => (await bar.getByRole("button", { name }).getAttribute("aria-pressed")) === "true";
      return {
        block: (await bar.locator('[data-slot="dropdown-menu-trigger"]').textContent())?.trim(),
        bold: await pressed("Toggle bold"),
        italic: await pressed("Toggle italic"),
        bulletList: await pressed("Toggle bullet list"),
        orderedList: await pressed("Toggle ordered list"),
      };
    };
    const plain = { block: "Paragraph", bold: false, italic: false, bulletList: false, orderedList: false };
    for (const [method, shown] of [
      ["<ul><li><p>Roast for 1 hour 15 minutes.</p></li><li><p>Rest.</p></li></ul><p>Carve.</p>", { ...plain, bulletList: true }],
      ["<ol><li><p>Rinse the lentils.</p></li></ol>", { ...plain, orderedList: true }],
      ["<h2>For the sauce</h2><p>Stir.</p>", { ...plain, block: "Heading 2" }],
      ["<p><strong><em>Hot</em></strong> oven.</p>", { ...plain, bold: true, italic: true }],
      ["<pre><code>200 C</code></pre>", { ...plain, block: "Text" }],
    ] as const) {
      await page.goto(`${served.origin}/recipes`);
      const name = `Starts ${method.slice(1, 3)}`;
      await call(page, "createRecipe", name, method);
      await page.getByText(name, { exact: true }).first().waitFor();
      const card = (await page.getByText(name, { exact: true }).first().boundingBox())!;
      // No frame callback runs from here, so the sheet stays on the frames before its editor is made.
      await page.evaluate(() => {
        window.requestAnimationFrame = () => 0;
      });
      await page.mouse.click(card.x + card.width / 2, card.y + card.height / 2);
      await sheet(page).getByRole("button", { name: "Toggle bullet list" }).waitFor();
      expect(await sheet(page).locator(".ProseMirror").count()).toBe(0);
      expect(await toolbar(), method).toEqual(shown);
      if (method.startsWith("<ul>")) await screenshot(page, "sheet-method-toolbar-before-editor-1280.png");
      // Tabbed into, the editor is made with the caret at the start, where a new editor puts it.
      await sheet(page).getByRole("textbox", { name: "Method" }).focus();
      await expect.poll(() => sheet(page).locator(".ProseMirror").count()).toBe(1);
      expect(await toolbar(), method).toEqual(shown);
    }
  });

  it("met no page error and nothing left 127.0.0.1", () => {
    expect(pageErrors).toEqual([]);
    expect(outside).toEqual([]);
  });
});
