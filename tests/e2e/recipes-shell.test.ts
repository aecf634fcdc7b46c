/**
 * The recipes screen in the desktop window under Xvfb with 1,000 recipes:
 * the grid is drawn, a search finds a word inside a method, the list scrolls
 * to its last title. Screenshots of the window go to MORVEL_SCREENSHOTS when that is set.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, pageSteps, run, scriptFile, startDisplay, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import { sunDriedTitle } from "./recipes-app/recipeLibrary";
import { screenshotFile, screenshotsWanted } from "./screenshots";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "recipes-app"), "recipes-app", true);
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

const shot = async (window: string, name: string) => {
  const file = screenshotFile(`recipes-shell-${name}.png`);
  if (file) await run(display.env, "import", ["-window", window, file]);
};
// The page holds each view a while for its screenshot, only when one is taken.
const holdForShot = screenshotsWanted() ? 2500 : 0;

describe("the recipes screen in the desktop window", () => {
  test("draws, searches and scrolls 1,000 recipes", async () => {
    const script = scriptFile(
      display,
      `(async () => {
        const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
        const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
        while (!window.harness || !document.querySelector('[data-slot="recipe-count"]')) await pause(20);
        const { drive } = window.harness;
        await harness.seed(0, 1000, 1000);
        await harness.waitForLibrary(1000);
        await drive.untilShown(() => drive.shownCount() === "1000 recipes" && drive.cardTitles().length > 0);
        await drive.settle();
        emit("recipes://drawn", { count: drive.shownCount(), cards: drive.cardsInPage(), hash: location.hash });
        await pause(${holdForShot});
        drive.typeSearch("tomat");
        await drive.untilShown(() => drive.shownCount() === "1 recipe" && drive.cardTitles().length === 1);
        await drive.settle();
        emit("recipes://searched", { count: drive.shownCount(), titles: drive.cardTitles() });
        await pause(${holdForShot});
        drive.typeSearch("");
        await drive.untilShown(() => drive.shownCount() === "1000 recipes");
        const last = harness.libraryTitles().sort((a, b) => a.localeCompare(b)).at(-1);
        const scroller = drive.scrollContainer();
        let most = 0;
        for (let before = -1; scroller.scrollTop !== before; ) {
          before = scroller.scrollTop;
          scroller.scrollTop += 1200;
          await drive.nextFrame();
          await drive.nextFrame();
          most = Math.max(most, drive.cardsInPage());
        }
        await drive.untilShown(() => drive.cardTitles().includes(last), 20000);
        await drive.settle();
        emit("recipes://scrolled", { last, titles: drive.cardTitles(), most: Math.max(most, drive.cardsInPage()) });
      })().catch((error) => __MORVEL__.invoke("plugin:event|emit", { event: "recipes://failed", payload: String(error) }));`,
    );
    const program = launch(display, probe, ["--script", script]);
    // A step that fails reports it at once instead of leaving the test to time out.
    const step = pageSteps(program, "recipes://failed");
    try {
      const window = await findWindow(display);
      const drawn = (await step("recipes://drawn", 240_000)) as { count: string; cards: number; hash: string };
      expect(drawn.count).toBe("1000 recipes");
      expect(drawn.hash).toBe("#/recipes");
      expect(drawn.cards).toBeGreaterThan(4);
      await shot(window, "grid");

      const searched = (await step("recipes://searched", 60_000)) as { titles: string[] };
      expect(searched.titles).toEqual([sunDriedTitle]);
      await shot(window, "search");

      const scrolled = (await step("recipes://scrolled", 120_000)) as { last: string; titles: string[]; most: number };
      expect(scrolled.titles).toContain(scrolled.last);
      expect(scrolled.most).toBeLessThan(100);
      await shot(window, "end");
    } finally {
      await program.stop();
    }
  }, 600_000);
});
