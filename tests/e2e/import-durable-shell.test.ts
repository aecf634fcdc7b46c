/**
 * An import in the real desktop window keeps what it reports: an export file
 * of 1,000 recipes with photos dropped on "Import File", the program quit with
 * Ctrl+Q as soon as "Import Complete!" shows, holds exactly 1,000 recipes and
 * photos at the next start; a program killed (SIGKILL) halfway through an
 * import holds no recipe without its lines or photo. The filled library's
 * header offers both imports.
 */
import path from "node:path";
import { afterEach, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, pageSteps, scriptFile, shot, startDisplay, xdotool, type Display, type Running } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import type { StoredCounts } from "./import-app/page";

const recipes = 1000;
// Storing 1,000 recipes with photos takes minutes in the window under Xvfb on a busy machine.
const importLimit = 60 * 60_000;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "import-app"), "import-app", true);
}, 900_000);

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

/** Page-side helpers: wait, find a button by its text, read the dialog, report; a failure is reported as `import://failed`. */
const helpers = `
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (probe, ms = 120000) => {
    const end = Date.now() + ms;
    for (;;) { const value = await probe(); if (value) return value; if (Date.now() > end) throw new Error("timed out: " + probe); await sleep(50); }
  };
  const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === name);
  // The dialog's own text, without laying the page out: the whole page's text, built every 50 ms
  // over a growing library, took a tenth of the page's time.
  let dialog = null;
  const dialogSays = (text) => {
    if (!dialog || !dialog.isConnected) dialog = document.querySelector('[role="dialog"]');
    return dialog && dialog.textContent.includes(text);
  };
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const run = (body) => body().catch((error) => emit("import://failed", String(error) + " " + String(error && error.stack)));
`;

/** Opens "Import File" in the empty library, drops an export file of `count` recipes on it and starts the import. */
const startImport = (count: number) => `
  await until(() => window.harness && button("Import File"));
  button("Import File").click();
  await until(() => document.querySelector('[data-testid="import-drop-zone"]'));
  harness.dropOnImportDialog(harness.exportFile(${count}));
  (await until(() => button("Import"))).click();
  await emit("import://started", true);
`;

/** Starts the program on a display of its own with an import under way, then runs `andThen` in the page. */
const launchImport = async (andThen: string) => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const running = launch(display, probe, [
    "--script",
    scriptFile(display, `${helpers} run(async () => { ${startImport(recipes)} ${andThen} });`),
  ]);
  cleanup.push(() => running.stop());
  return { display, running };
};

const step = (running: Running) => pageSteps(running, "import://failed");

/**
 * Starts the program again on the same home and reads what its database
 * holds; then opens the filled library's import menu and gives its entries.
 */
const storedAfterRestart = async (display: Display, screenshot: string) => {
  const running = launch(display, probe, [
    "--script",
    scriptFile(
      display,
      `${helpers} run(async () => {
        await until(() => window.harness);
        await emit("import://counts", await harness.storedCounts());
        const menu = await until(() => document.querySelector('button[aria-label="Import recipes"]'));
        // The menu opens on a press, as a pointer gives it.
        menu.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, cancelable: true, button: 0, pointerType: "mouse" }));
        const items = await until(() => {
          const found = [...document.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent.trim());
          return found.length > 0 && found;
        });
        await emit("import://menu", items);
      });`,
    ),
  ]);
  cleanup.push(() => running.stop());
  const counts = (await step(running)("import://counts", 180_000)) as StoredCounts;
  const menu = (await step(running)("import://menu", 180_000)) as string[];
  await shot(display, await findWindow(display), screenshot, { before: 2000, pointer: [[1100, 400]] });
  await running.stop();
  return { counts, menu };
};

describe("an import in the desktop window", () => {
  test(
    "quit with Ctrl+Q within a second of Import Complete keeps all 1,000 recipes and photos",
    async () => {
      const { display, running } = await launchImport(`
        await until(() => dialogSays("Import Complete!"), ${importLimit});
        await emit("import://complete", { text: document.querySelector('[role="dialog"]').innerText });`);
      const window = await findWindow(display);
      await step(running)("import://started", 180_000);
      // GTK takes keys only in the focused window, so the window is in front before the end.
      await xdotool(display, "windowactivate", "--sync", window);
      const complete = (await step(running)("import://complete", importLimit)) as { text: string };
      // Quit at once, as a user who trusts the message would: the page reports within a poll of showing it.
      await xdotool(display, "key", "ctrl+q");
      expect(await running.exit).toBe(0);
      expect(complete.text).toContain(`Successfully imported ${recipes} recipes`);

      const { counts, menu } = await storedAfterRestart(display, "import-after-quit-desktop.png");
      expect(counts).toEqual({ recipes, withoutLines: 0, withoutPhoto: 0, lines: recipes * 8 });
      // A filled library still imports, from its header.
      expect(menu).toEqual(["Import File", "Import from URL"]);
    },
    importLimit + 600_000,
  );

  test(
    "a program killed during an import leaves no recipe without its lines or photo",
    async () => {
      const { display, running } = await launchImport(`
        await until(async () => (await harness.storedCounts()).recipes >= 40, ${importLimit});
        await emit("import://some-stored", true);`);
      await step(running)("import://some-stored", importLimit);
      process.kill(-running.child.pid!, "SIGKILL");
      await running.exit;

      const { counts } = await storedAfterRestart(display, "import-after-kill-desktop.png");
      expect(counts.recipes).toBeGreaterThanOrEqual(40);
      expect(counts.recipes).toBeLessThan(recipes);
      expect(counts).toEqual({ recipes: counts.recipes, withoutLines: 0, withoutPhoto: 0, lines: counts.recipes * 8 });
    },
    importLimit + 600_000,
  );
});
