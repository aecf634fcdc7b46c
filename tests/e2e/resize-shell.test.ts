/**
 * Cook mode in the desktop window under Xvfb while the window is made narrower than
 * 1024 px (the sidebar gives way to the tab bar) and wide again: the step, the servings,
 * a ticked line, the open ingredient panel and a running timer stay as the cook left them,
 * and cook mode is not drawn afresh. (The window is never narrower than 800 px, so the
 * phone layout is the browser test's.) Screenshots of the window go to MORVEL_SCREENSHOTS.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { findWindow, geometry, launch, pagePrelude, pageSteps, scriptFile, shot, startDisplay, until, xdotool, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "kitchen-app"), "kitchen-app", true);
  display = await startDisplay({ windowManager: true });
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

interface CookingSeen {
  frame: string | null;
  width: number;
  step: string;
  panel: string;
  timers: string[];
  drawnAfresh: boolean;
}

// Cooks, then reports what cook mode shows each time the frame has changed.
const pageScript = `(async () => {
  ${pagePrelude}
  while (!window.harness) await pause(20);
  const id = await harness.createRecipe({
    title: "Braised leeks", servings: "2", lines: ["4 leeks", "2 cups stock", "1 tbsp butter"],
    method: "<ol><li>Trim the leeks.</li><li>Simmer the leeks in the stock for 10 minutes.</li><li>Finish with the butter.</li></ol>",
  });
  location.hash = "#/recipes?recipeId=" + id;
  (await find(() => byText("button", "Cook"))).click();
  const cookMode = await find(() => document.querySelector('[data-slot="cook-mode"]'));
  byText('[data-slot="cook-mode"] button', "Ingredients").click();
  const panel = await find(() => document.querySelector('[data-slot="ingredient-panel"]'));
  for (const servings of [3, 4]) {
    panel.querySelector('button[aria-label="Increase servings"]').click();
    await find(() => panel.textContent.includes("2x → " + servings + "x"));
  }
  (await find(() => byText('[data-slot="ingredient-panel"] li button', "8 leeks"))).click();
  byText('[data-slot="cook-mode"] button', "Next").click();
  (await find(() => byText('[data-slot="step-page"][aria-hidden="false"] button', "10 minutes"))).click();
  await find(() => document.querySelector('[data-slot="timer-pill"]')?.textContent.includes("09:"), 30000);
  cookMode.dataset.before = "yes";
  const seen = () => ({
    frame: document.querySelector("[data-frame]")?.getAttribute("data-frame") ?? null,
    width: window.innerWidth,
    step: document.querySelector('[data-slot="step-page"][aria-hidden="false"]')?.textContent ?? "",
    panel: document.querySelector('[data-slot="ingredient-panel"]')?.textContent ?? "",
    timers: [...document.querySelectorAll('[data-slot="timer-pill"]')].map((pill) => pill.textContent),
    drawnAfresh: document.querySelector('[data-slot="cook-mode"]')?.dataset.before !== "yes",
  });
  emit("resize://cooking", seen());
  for (const frame of ["tab-bar", "sidebar"]) {
    await find(() => document.querySelector('[data-frame="' + frame + '"]'), 60000);
    await pause(500);
    emit("resize://" + frame, seen());
  }
})().catch((error) => __MORVEL__.invoke("plugin:event|emit", { event: "resize://failed", payload: String(error) }));`;

const secondsLeft = (pill: string) => {
  const [minutes, seconds] = /(\d\d):(\d\d)/.exec(pill)!.slice(1).map(Number);
  return minutes! * 60 + seconds!;
};

const resizeTo = async (window: string, width: number, height: number) => {
  await xdotool(display, "windowsize", window, String(width), String(height));
  return until(async () => {
    const now = await geometry(display, window);
    return now.width === width && now.height === height && now;
  }, 30_000);
};

describe("cook mode in a window that changes width", () => {
  test("keeps the step, the servings, the ticked line, the panel and the timer across 1024 px and back", async () => {
    const program = launch(display, probe, ["--script", scriptFile(display, pageScript)]);
    const step = pageSteps(program, "resize://failed");
    try {
      const window = await findWindow(display);
      const cooking = (await step("resize://cooking", 180_000)) as CookingSeen;
      expect(cooking.frame).toBe("sidebar");
      expect(cooking.step).toContain("Step 2 of 3");
      expect(cooking.panel).toContain("2x → 4x");
      expect(cooking.timers).toHaveLength(1);

      await resizeTo(window, 900, 800);
      const narrow = (await step("resize://tab-bar", 60_000)) as CookingSeen;
      await shot(display, window, "resize-shell-cook-900.png", { before: 1000 });
      await resizeTo(window, 1200, 800);
      const wide = (await step("resize://sidebar", 60_000)) as CookingSeen;
      await shot(display, window, "resize-shell-cook-1200.png", { before: 1000 });

      expect(narrow.width).toBeLessThan(1024);
      expect(wide.width).toBeGreaterThanOrEqual(1024);
      let before = secondsLeft(cooking.timers[0]!);
      for (const seen of [narrow, wide]) {
        expect(seen.drawnAfresh).toBe(false);
        expect(seen.step).toContain("Step 2 of 3");
        expect(seen.panel).toContain("2x → 4x");
        expect(seen.panel).toContain("1/3 done");
        // The same timer, counting on from where it was.
        expect(seen.timers).toHaveLength(1);
        expect(secondsLeft(seen.timers[0]!)).toBeLessThanOrEqual(before);
        before = secondsLeft(seen.timers[0]!);
      }
    } finally {
      await program.stop();
    }
  }, 600_000);
});
