/**
 * Importing in the real desktop window under Xvfb: "Import from URL" of a recipe page
 * served on 127.0.0.1 through the shell's HTTP service, its picture included; the same
 * through a morvel://import link handed over by a second start, which the window asks
 * about first (no fetches nothing, yes imports); and "Import File" through the real file
 * panel, driven with xdotool.
 */
import http from "node:http";
import { execFile, spawn, type ChildProcess } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { PROGRAM, findWindow, geometry, launch, pageSteps, scriptFile, sleep, startDisplay, startSessionBus, until, xdotool, type Display, type Running } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import { paprikaRecipe, zipFiles } from "./importArchive";
import { screenshotFile, screenshotsWanted } from "./screenshots";
import type { StoredRecipe } from "./import-app/page";

// A small JPEG (a yellow-to-terracotta gradient, 96 x 64).
const PHOTO = Buffer.from("/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSopGR8tMC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAARCABAAGADASIAAhEBAxEB/8QAFgABAQEAAAAAAAAAAAAAAAAAAAQH/8QAFhABAQEAAAAAAAAAAAAAAAAAABIT/8QAGAEBAQEBAQAAAAAAAAAAAAAAAAMEBgf/xAAWEQEBAQAAAAAAAAAAAAAAAAAAERL/2gAMAwEAAhEDEQA/ANTstLZbzXDooqstLZZgiqy0tlmCKrLS2WYIqstLZZgiqy0tlmCJNDRLZbZhWKtDRLZZgirQ0S2WYIq0NEtlmCKtDRLZZgirQ0S2WYIlstLZbXhWKrLS2WYIqstLZZgiqy0tlmCKrLS2WYIqstLZZgiXQ0SaGjXhWK9DRJoaGCK9DRJoaGCK9DRJoaGCK9DRJoaGCK9DRJoaGCP/2Q==", "base64");

let probe = "";
let server: http.Server;
let base = "";
const served: string[] = [];

const recipePage = (name: string) => `<!doctype html><html><head><title>${name} | Cooking</title>
<script type="application/ld+json">${JSON.stringify({
  "@context": "https://schema.org",
  "@graph": [
    { "@type": "WebSite", name: "Cooking" },
    {
      "@type": "Recipe",
      name,
      image: [`${base}/photo.jpg`, `${base}/missing.jpg`],
      recipeIngredient: ["2 cups flour", "1 tsp salt"],
      recipeInstructions: [{ "@type": "HowToStep", text: "Mix." }, { "@type": "HowToStep", text: "Bake for 30 minutes." }],
      totalTime: "PT45M",
      keywords: "bread, baking",
      aggregateRating: { ratingValue: 4.5 },
    },
  ],
})}</script></head><body><h1>${name}</h1></body></html>`;

beforeAll(async () => {
  server = http.createServer((request, response) => {
    served.push(request.url ?? "");
    if (request.url === "/photo.jpg") response.writeHead(200, { "Content-Type": "image/jpeg" }).end(PHOTO);
    else if (request.url === "/bread") response.writeHead(200, { "Content-Type": "text/html" }).end(recipePage("Country Bread"));
    else if (request.url === "/focaccia") response.writeHead(200, { "Content-Type": "text/html" }).end(recipePage("Focaccia"));
    else response.writeHead(404).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "import-app"), "import-app", true);
}, 900_000);

afterAll(async () => {
  await new Promise((resolve) => server?.close(resolve));
});

/** Page-side helpers for the scripts: wait, find a button by its text, type into a React input, report. */
const helpers = `
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (probe, ms = 60000) => {
    const end = Date.now() + ms;
    for (;;) { const value = await probe(); if (value) return value; if (Date.now() > end) throw new Error("timed out: " + probe); await sleep(50); }
  };
  const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === name);
  const hasText = (text) => document.body.innerText.includes(text);
  const typeInto = (input, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const run = (body) => body().catch((error) => emit("import://failed", String(error) + " " + String(error && error.stack)));
`;

// The web view draws through the compositor, so the window is cut from the screen.
const shoot = async (display: Display, name: string, { title = "^Morvel$", before = 0 } = {}) => {
  const file = screenshotFile(name);
  if (!file) return;
  if (before) await sleep(before);
  const id = await findWindow(display, title);
  // The web view paints a window that is not in front only when it must.
  await xdotool(display, "windowactivate", "--sync", id);
  await sleep(1500);
  const { x, y, width, height } = await geometry(display, id);
  await promisify(execFile)("import", ["-window", "root", "-crop", `${width}x${height}+${x}+${y}`, file], {
    env: display.env,
  });
};

const waitFor = (running: Running, event: string, ms = 90_000) => pageSteps(running, "import://failed")(event, ms);

describe("import in the desktop window", () => {
  test("Import from URL fetches the page and its picture through the shell; a morvel://import link does the same", async () => {
    const plain = await startDisplay({ windowManager: true });
    const bus = await startSessionBus(plain);
    const { display } = bus;
    let second: ChildProcess | undefined;
    const script = scriptFile(
      display,
      `${helpers}
      run(async () => {
        await until(() => window.harness && button("Import from URL"));
        button("Import from URL").click();
        const input = await until(() => document.querySelector('input[aria-label="Recipe URL"]'));
        typeInto(input, "  ${base}/bread ");
        (await until(() => button("Import"))).click();
        await until(() => hasText("Recipe Imported"));
        await emit("import://dialog-success", null);
        (await until(() => button("Open Recipe"))).click();
        await until(async () => (await harness.storedRecipes()).some((r) => r.images.length > 0));
        await emit("import://url-stored", { recipes: await harness.storedRecipes(), route: location.hash });
        const question = () => document.querySelector("#import-question");
        await until(question);
        await emit("import://asked", { question: question().textContent, text: document.body.innerText });
        button("No").click();
        await until(() => !question() && location.hash.startsWith("#/recipes"));
        await emit("import://declined", { route: location.hash });
        await until(question);
        await emit("import://asked-again", { question: question().textContent });
        if (${screenshotsWanted()}) await sleep(4000); // time for the screenshot of the question
        button("Yes").click();
        await until(async () => (await harness.storedRecipes()).filter((r) => r.images.length > 0).length === 2, 60000);
        await emit("import://link-stored", { recipes: await harness.storedRecipes(), route: location.hash });
      });`,
    );
    const running = launch(display, probe, ["--script", script], { dbus: false });
    try {
      await waitFor(running, "import://dialog-success");
      const first = (await waitFor(running, "import://url-stored")) as { recipes: StoredRecipe[]; route: string };
      expect(first.route).toMatch(/^#\/recipes\?recipeId=/);
      // Lines and tags written in one batch share their creation time, so their order is not compared.
      expect(first.recipes.map((r) => ({ ...r, ingredients: [...r.ingredients].sort(), tags: [...r.tags].sort() }))).toEqual([
        {
          title: "Country Bread",
          rating: 9,
          method: "<ol><li><p>Mix.</p></li><li><p>Bake for 30 minutes.</p></li></ol>",
          url: `${base}/bread`,
          ingredients: ["1 tsp salt", "2 cups flour"],
          tags: ["baking", "bread"],
          images: [{ head: "data:image/jpeg;base64,", length: expect.any(Number), sortOrder: 0 }],
        },
      ]);
      // The second picture is asked for only once the first is stored, and its request reaches this
      // server on a path of its own, which can trail the page's report: wait for it.
      await until(async () => served.length >= 3, 30_000).catch(() => undefined);
      expect(served).toEqual(["/bread", "/photo.jpg", "/missing.jpg"]);

      // A second start hands its link to the running window, which asks first: "No" fetches nothing.
      const link = `morvel://import?url=${encodeURIComponent(`${base}/focaccia`)}`;
      second = spawn(PROGRAM, [link], { env: display.env, stdio: "ignore" });
      const asked = (await waitFor(running, "import://asked")) as { question: string; text: string };
      const host = new URL(base).host;
      expect(asked.question).toBe(`Import a recipe from ${host}?`);
      expect(asked.text).toContain(`${base}/focaccia`);
      const declined = (await waitFor(running, "import://declined")) as { route: string };
      expect(declined.route).toBe("#/recipes");
      expect(served).toEqual(["/bread", "/photo.jpg", "/missing.jpg"]);

      // The same link again: "Yes" imports the page it names.
      second.kill();
      second = spawn(PROGRAM, [link], { env: display.env, stdio: "ignore" });
      expect(((await waitFor(running, "import://asked-again")) as { question: string }).question).toBe(`Import a recipe from ${host}?`);
      await shoot(display, "import-link-question-desktop.png");
      const linked = (await waitFor(running, "import://link-stored")) as { recipes: StoredRecipe[]; route: string };
      expect(linked.recipes.map((r) => [r.title, r.url, r.images.length])).toEqual([
        ["Country Bread", `${base}/bread`, 1],
        ["Focaccia", `${base}/focaccia`, 1],
      ]);
      expect(linked.route).toMatch(/^#\/recipes\?recipeId=/);
      await shoot(display, "import-library-desktop.png", { before: 1000 });
    } finally {
      second?.kill();
      await running.stop();
      await bus.stop();
      await plain.stop();
    }
  });

  test("Import File through the real file panel", async () => {
    const plain = await startDisplay({ windowManager: true });
    const bus = await startSessionBus(plain);
    const { display } = bus;
    const archive = path.join(display.home, "Family Recipes.paprikarecipes");
    const photo = PHOTO.toString("base64");
    fs.writeFileSync(
      archive,
      zipFiles({
        "a.paprikarecipe": paprikaRecipe({ name: "Apple Crumble", rating: 5, categories: ["Dessert"], ingredients: "4 apples", directions: "Bake.", photoBase64: photo }),
        "b.paprikarecipe": paprikaRecipe({ name: "Pea Soup", rating: 2, categories: ["Soup"], ingredients: "500 g peas", directions: "Simmer." }),
      }),
    );
    const script = scriptFile(
      display,
      `${helpers}
      run(async () => {
        await until(() => window.harness && button("Import File"));
        button("Import File").click();
        (await until(() => document.querySelector('[data-testid="import-drop-zone"]'))).click();
        await emit("import://panel-asked", null);
        await until(() => hasText("Family Recipes.paprikarecipes"), 60000);
        button("Import").click();
        await until(() => hasText("Import Complete!"));
        await emit("import://file-complete", { text: document.querySelector('[role="dialog"]').innerText });
        if (${screenshotsWanted()}) await sleep(1500); // time for the screenshot of the dialog
        button("Done").click();
        await until(async () => (await harness.storedRecipes()).length === 2 && (await harness.storedRecipes()).some((r) => r.images.length));
        await emit("import://file-stored", { recipes: await harness.storedRecipes() });
      });`,
    );
    const running = launch(display, probe, ["--script", script], { dbus: false });
    try {
      await waitFor(running, "import://panel-asked");
      const panel = await findWindow(display, "^Import Recipes$");
      await shoot(display, "import-file-panel-desktop.png", { title: "^Import Recipes$", before: 800 });
      await xdotool(display, "windowactivate", "--sync", panel);
      // Typed into the focused panel: GTK ignores keys sent to a window directly.
      await xdotool(display, "key", "ctrl+l");
      await sleep(500);
      await xdotool(display, "type", "--delay", "20", archive);
      await sleep(500);
      await xdotool(display, "key", "Return");
      const complete = (await waitFor(running, "import://file-complete")) as { text: string };
      expect(complete.text).toContain("Successfully imported 2 recipes");
      await shoot(display, "import-file-complete-desktop.png");
      const stored = (await waitFor(running, "import://file-stored")) as { recipes: StoredRecipe[] };
      expect(stored.recipes.map((r) => [r.title, r.rating, r.tags, r.images.length])).toEqual([
        ["Apple Crumble", 10, ["Dessert"], 1],
        ["Pea Soup", 4, ["Soup"], 0],
      ]);
    } finally {
      await running.stop();
      await bus.stop();
      await plain.stop();
    }
  });
});
