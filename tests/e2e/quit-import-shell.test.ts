/**
 * Quitting the real window while a file import runs: the window asks first, over
 * itself, how many of how many recipes are saved, with "Keep Importing" as the
 * default. Keeping the import lets it finish; quitting anyway ends the program,
 * and the next start names the file whose import stopped and how many of its
 * recipes were saved, which is what the database holds. A quit once the import
 * is done asks nothing.
 */
import path from "node:path";
import { afterEach, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, pageSteps, run, scriptFile, shot, startDisplay, until, xdotool, type Display, type Running } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import type { StoredCounts } from "./import-app/page";
import { trickleImport } from "./import-app/trickle";

let probe = "";
beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "import-app"), "import-app", true);
}, 900_000);

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

const recipes = 100;

const helpers = `
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (probe, ms = 180000) => {
    const end = Date.now() + ms;
    for (;;) { const value = await probe(); if (value) return value; if (Date.now() > end) throw new Error("timed out: " + probe); await sleep(50); }
  };
  const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === name);
  const hasText = (text) => document.body.innerText.includes(text);
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const run = (body) => body().catch((error) => emit("import://failed", String(error) + " " + String(error && error.stack)));
`;

/** Starts the program on a display of its own, importing `recipes` recipes a batch of 25 a second; says once some are stored. */
const startImporting = async () => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const program = launch(display, probe, [
    "--script",
    scriptFile(
      display,
      `${helpers} ${trickleImport(1000)} run(async () => {
        await until(() => window.harness && button("Import File"));
        button("Import File").click();
        await until(() => document.querySelector('[data-testid="import-drop-zone"]'));
        harness.dropOnImportDialog(harness.exportFile(${recipes}, "Library.paprikarecipes", { photos: false }));
        (await until(() => button("Import"))).click();
        await until(async () => (await harness.storedCounts()).recipes >= 25);
        await emit("import://some-stored", true);
        await until(() => hasText("Import Complete!"), 600000);
        await emit("import://complete", { counts: await harness.storedCounts(), text: document.querySelector('[role="dialog"]').innerText });
      });`,
    ),
  ]);
  cleanup.push(() => program.stop());
  const step = pageSteps(program, "import://failed");
  await step("import://some-stored", 300_000);
  const window = await findWindow(display);
  await xdotool(display, "windowactivate", "--sync", window);
  return { display, program, window, step };
};

const quitStep = (program: Running, prefix: string, after = 0) =>
  until(async () => program.quitSteps.find((s, i) => i >= after && s.step.startsWith(prefix)), 120_000);

/** Top-level windows shown under the program's name: the question is none of its own. */
const windowsNamedMorvel = async (display: Display) =>
  (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", "^Morvel$"])).trim().split("\n").filter(Boolean);

describe("quitting during an import", () => {
  test("asks over the window; Quit Anyway ends it, and the next start names the file and how many of its recipes were saved", async () => {
    const { display, program, window } = await startImporting();
    await xdotool(display, "key", "ctrl+q");
    const asked = await quitStep(program, "asking about import");
    expect(asked.step).toMatch(new RegExp(`^asking about import: \\d+ of ${recipes} recipes from “Library\\.paprikarecipes” are saved\\. If you quit now, the rest are not imported\\.$`));
    expect(await windowsNamedMorvel(display)).toEqual([window]);
    await shot(display, window, "quit-import-question-desktop.png", { pointer: [[1100, 700]] });
    // Still running while it asks.
    expect(program.child.exitCode).toBe(null);

    await xdotool(display, "key", "alt+q");
    expect(await program.exit).toBe(0);
    // (On a busy machine storing may take long enough for the window to say it saves.)
    const steps = program.quitSteps.map((s) => s.step.replace(/:.*/, "")).filter((s) => s !== "saving shown");
    expect(steps).toEqual(["asking about import", "quit during import", "saved"]);

    // The next start says so, once, with what the database holds.
    const next = launch(display, probe, [
      "--script",
      scriptFile(
        display,
        `${helpers} run(async () => {
          await until(() => window.harness);
          const toast = await until(() => document.querySelector("[data-sonner-toast]"));
          await emit("import://notice", { text: toast.innerText, counts: await harness.storedCounts() });
        });`,
      ),
    ]);
    cleanup.push(() => next.stop());
    const { text, counts } = (await pageSteps(next, "import://failed")("import://notice", 180_000)) as { text: string; counts: StoredCounts };
    expect(counts.recipes).toBeGreaterThanOrEqual(25);
    expect(counts.recipes).toBeLessThan(recipes);
    expect(text).toContain("The import of “Library.paprikarecipes” stopped");
    expect(text).toContain(`${counts.recipes} of its ${recipes} recipes were saved. Importing the file again adds those ${counts.recipes} a second time.`);
    await shot(display, await findWindow(display), "quit-import-next-start-desktop.png", { before: 1000, pointer: [[600, 300]] });
    await next.stop();
  }, 900_000);

  test("Keep Importing, the default, lets the import finish; a quit then asks nothing", async () => {
    const { display, program, step } = await startImporting();
    await xdotool(display, "key", "ctrl+q");
    await quitStep(program, "asking about import");
    // Enter gives the default.
    await xdotool(display, "key", "Return");
    await quitStep(program, "kept importing");
    const { counts, text } = (await step("import://complete", 600_000)) as { counts: StoredCounts; text: string };
    expect(text).toContain(`Successfully imported ${recipes} recipes`);
    expect(counts.recipes).toBe(recipes);
    expect(program.child.exitCode).toBe(null);

    const before = program.quitSteps.length;
    await xdotool(display, "key", "ctrl+q");
    expect(await program.exit).toBe(0);
    expect(program.quitSteps.slice(before).map((s) => s.step).filter((s) => s !== "saving shown")).toEqual(["saved"]);
  }, 900_000);
});
