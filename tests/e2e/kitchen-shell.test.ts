/**
 * Groceries, cook mode and settings in the desktop window under Xvfb: two recipes sent to
 * one list from their sheets (every food of a label line and a decimal comma read), the merged
 * list shown; cook mode with a timer that finishes (its alarm plays or fails quietly), the
 * loaf's lines scaled, and the wake lock taken or skipped without an error;
 * the settings screen with the sync code.
 * Screenshots of the window go to MORVEL_SCREENSHOTS when that is set.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, pagePrelude, pageSteps, scriptFile, shot as windowShot, startDisplay, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import { screenshotsWanted } from "./screenshots";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "kitchen-app"), "kitchen-app", true);
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

const shot = (window: string, name: string) => windowShot(display, window, `kitchen-shell-${name}.png`);

// Drives the page as a user would, through its own elements.
const pageScript = `(async () => {
  ${pagePrelude}
  const type = (input, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  let alarms = 0;
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) { alarms++; return start.apply(this, args); };

  while (!window.harness) await pause(20);
  const a = await harness.createRecipe({
    title: "Pancakes", method: "", lines: ["1 cup flour", "2 eggs", "300 ml milk", "To serve: maple syrup, butter and blueberries"],
  });
  const b = await harness.createRecipe({
    title: "Country loaf", servings: "2", lines: ["2 cups flour", "1 tsp salt", "1 tsp yeast", "0,5 l lunkent vand"],
    method: "<ol><li>Mix the flour, salt and yeast.</li><li>Knead for 2 seconds.</li><li>Bake and cool.</li></ol>",
  });
  for (const [id, first] of [[a, true], [b, false]]) {
    location.hash = "#/recipes?recipeId=" + id;
    (await find(() => document.querySelector('button[aria-label="Add to grocery list"]'))).click();
    const dialog = await find(() => document.querySelector('[role="dialog"][aria-labelledby] input[aria-label="New list name"]')?.closest('[role="dialog"]'));
    if (first) {
      type(dialog.querySelector('input[aria-label="New list name"]'), "Weekend shop");
      (await find(() => { const create = dialog.querySelector('button[aria-label="Create list"]'); return create && !create.disabled && create; })).click();
    } else (await find(() => byText('[role="dialog"] button', "Weekend shop"))).click();
    // The sheet closes before the next recipe's opens, so its buttons are not taken for the next one's.
    location.hash = "#/recipes";
    await find(() => !document.querySelector('button[aria-label="Add to grocery list"]'));
  }
  location.hash = "#/groceries";
  await find(() => byText("p", "0 of 10 items checked"));
  await pause(800);
  emit("kitchen://groceries", { items: [...document.querySelectorAll('[data-slot="grocery-item"]')].map((el) => el.textContent) });
  // Time for the test to take its screenshot on a busy machine.
  if (${screenshotsWanted()}) await pause(8000);

  location.hash = "#/recipes?recipeId=" + b;
  (await find(() => byText("button", "Cook"))).click();
  (await find(() => document.querySelector('[aria-label="Go to step 2"]'))).click();
  (await find(() => byText('[data-slot="step-page"][aria-hidden="false"] button', "2 seconds"))).click();
  await find(() => document.querySelector('[data-slot="timer-pill"][data-finished="true"]'), 10000);
  // The loaf for 4: its lines scaled, a decimal comma kept.
  byText('[data-slot="cook-mode"] button', "Ingredients").click();
  for (let i = 0; i < 2; i++) (await find(() => document.querySelector('button[aria-label="Increase servings"]'))).click();
  const panel = await find(() => {
    const shown = document.querySelector('[data-slot="ingredient-panel"]');
    return shown?.textContent.includes("2x → 4x") && shown;
  });
  await pause(800);
  emit("kitchen://cooked", {
    alarms, wakeLock: "wakeLock" in navigator, errors, step: document.querySelector('[data-slot="step-page"][aria-hidden="false"]').textContent,
    lines: [...panel.querySelectorAll("li")].map((line) => line.textContent),
  });
  if (${screenshotsWanted()}) await pause(8000);

  (await find(() => document.querySelector('button[aria-label="Exit cooking mode"]'))).click();
  location.hash = "#/settings";
  (await find(() => byText("button", "Show My Sync Code"))).click();
  await find(() => document.querySelector('[data-slot="sync-qr"] svg'));
  await pause(800);
  emit("kitchen://settings", { link: document.querySelector('input[aria-label="Sync link"]').value.split("#")[0] });
})().catch((error) => __MORVEL__.invoke("plugin:event|emit", { event: "kitchen://failed", payload: String(error) }));`;

describe("groceries and cooking in the desktop window", () => {
  test("a list from two recipes, then cook mode with a timer", async () => {
    const program = launch(display, probe, ["--script", scriptFile(display, pageScript)]);
    const step = pageSteps(program, "kitchen://failed");
    try {
      const window = await findWindow(display);
      const groceries = (await step("kitchen://groceries", 120_000)) as { items: string[] };
      await shot(window, "groceries");
      expect(groceries.items.find((item) => item.startsWith("Flour")), groceries.items.join(" | ")).toContain("(3 cups)");
      // Every food of a label line is on the list; a decimal comma is read.
      for (const food of ["Maple syrup", "Butter", "Blueberries", "Lunkent vand(½ L)"]) {
        expect(groceries.items.some((item) => item.startsWith(food)), groceries.items.join(" | ")).toBe(true);
      }

      const cooked = (await step("kitchen://cooked", 60_000)) as { alarms: number; errors: string[]; step: string; lines: string[] };
      expect(cooked.step).toContain("Step 2 of 3");
      expect(cooked.lines).toEqual(expect.arrayContaining(["4 cups flour", "2 tsp salt", "1 l lunkent vand"]));
      // Audio plays once, or fails without a page error where the web view has no output.
      expect(cooked.alarms).toBeLessThanOrEqual(1);
      expect(cooked.errors).toEqual([]);
      await shot(window, "cook");

      const settings = (await step("kitchen://settings", 60_000)) as { link: string };
      // Inside the window a sync link leads to the program itself.
      expect(settings.link).toBe("morvel://sync");
      await shot(window, "settings");
    } finally {
      await program.stop();
    }
  }, 600_000);
});
