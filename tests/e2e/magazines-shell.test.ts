/**
 * The magazine reader in the desktop window under Xvfb: typed recipes with
 * pictures, "Recently Added" opened and read to its first recipe page, whose
 * collage, ingredients and method show. The window's screenshot goes to
 * MORVEL_SCREENSHOTS when that is set.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, pagePrelude, pageSteps, scriptFile, shot as windowShot, startDisplay, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "magazines-app"), "magazines-app", true);
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

// The web view under Xvfb paints slowly: time before the pointer move that makes it draw.
const shot = (window: string, name: string) =>
  windowShot(display, window, `magazines-shell-${name}.png`, {
    before: 4000,
    pointer: [[900, 700]],
    settle: 1000,
  });

const pageScript = `(async () => {
  ${pagePrelude}

  while (!window.harness) await pause(20);
  const lines = ["2 cups cooked rice", "1 tbsp soy sauce", "2 spring onions, sliced", "1 egg"];
  await harness.addRecipes([
    { title: "Lentil Soup", rating: 6, totalTime: "45 min", lines: ["1 cup red lentils", "1 onion"], tags: ["Dinner"], pictures: [40] },
    { title: "Tomato Salad", rating: 9, totalTime: "10 min", lines: ["4 tomatoes"], tags: ["Lunch"], pictures: [0, 90] },
  ]);
  await pause(20);
  await harness.addRecipes([{
    title: "Weeknight Fried Rice with Crispy Shallots", rating: 8, totalTime: "25 min", lines, tags: ["Dinner", "Quick"],
    pictures: [20, 200, 120, 300, 60],
    method: "<p>Heat the wok until it smokes.</p><ol><li>Fry the <strong>rice</strong> in two batches.</li><li>Push it aside and scramble the egg.</li><li>Toss with the soy sauce and onions.</li></ol>",
  }]);
  location.hash = "#/magazines";
  (await find(() => document.querySelector('[data-slot="magazine-card"] h3') && byText('[data-slot="magazine-card"] h3', "Recently Added"))).closest("button").click();
  (await find(() => byText('[data-slot="magazine-reader"] button', "Start Reading"))).click();
  const page = await find(() => document.querySelector('[data-slot="reader-pages"][data-page="0"]') && document.querySelector('[data-slot="magazine-recipe-page"]'));
  // The recipe's pictures come after its text.
  await find(() => page.querySelector('[data-collage]:not([data-collage="empty"])'));
  emit("magazines://page", {
    text: page.textContent,
    collage: page.querySelector("[data-collage]")?.getAttribute("data-collage"),
    dots: document.querySelectorAll('[data-slot="reader-dot"]').length,
    readerWidth: document.querySelector('[data-slot="magazine-reader"]').getBoundingClientRect().width,
    errors,
  });
})().catch((error) => __MORVEL__.invoke("plugin:event|emit", { event: "magazines://failed", payload: String(error) }));`;

describe("the magazine reader in the desktop window", () => {
  test("Recently Added read to a recipe page", async () => {
    const program = launch(display, probe, ["--script", scriptFile(display, pageScript)]);
    try {
      const window = await findWindow(display);
      const shown = (await pageSteps(program, "magazines://failed")("magazines://page", 120_000)) as { text: string; collage: string; dots: number; errors: string[]; readerWidth: number };
      await shot(window, "reader-page");
      expect(shown.text).toContain("Weeknight Fried Rice with Crispy Shallots");
      expect(shown.text).toContain("Ingredients");
      expect(shown.text).toContain("Method");
      expect(shown.collage).toBe("above");
      expect(shown.dots).toBe(4);
      expect(shown.readerWidth).toBeGreaterThan(1000);
      expect(shown.errors).toEqual([]);
    } finally {
      await program.stop();
    }
  }, 600_000);
});
