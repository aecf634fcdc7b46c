/**
 * The meal-plan month in the desktop window under Xvfb: a month holding 47
 * meals of a generated library, eight of them on the 20th, is drawn with five
 * chips on that day and its "+3 more" badge; a screenshot of the window is
 * kept for looking at.
 */
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, run, scriptFile, startDisplay, until, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "planning-app"), "planning-app", true);
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

const shot = (window: string, name: string) =>
  run(display.env, "import", ["-window", window, path.join(process.env.MORVEL_SCREENSHOTS ?? os.tmpdir(), `planning-shell-${name}.png`)]);

describe("the meal plans in the desktop window", () => {
  test("draws a month with its meals", async () => {
    const script = scriptFile(
      display,
      `(async () => {
        const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
        const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
        while (!window.harness || !document.querySelector('[data-slot="page-layout"]')) await pause(20);
        const ids = await harness.seed(0, 30);
        await harness.waitForLibrary(30);
        const now = new Date();
        await harness.scheduleMeals(ids, now.getFullYear(), now.getMonth(), 40);
        const stored = await harness.scheduleMeals(ids, now.getFullYear(), now.getMonth(), 7, 20);
        location.hash = "#/mealplans";
        const chips = () => document.querySelectorAll('[data-slot="month-view"] [data-slot="meal-chip"]').length;
        while (chips() < 44) await pause(20);
        await harness.drive.settle();
        emit("planning://drawn", {
          stored,
          chips: chips(),
          more: [...document.querySelectorAll('[data-slot="month-view"] button')].map((b) => b.textContent).filter((t) => t.endsWith(" more")),
          title: document.querySelector('[data-slot="calendar-title"]').textContent,
          hash: location.hash,
        });
      })().catch((error) => __MORVEL__.invoke("plugin:event|emit", { event: "planning://failed", payload: String(error) }));`,
    );
    const program = launch(display, probe, ["--script", script]);
    const step = (name: string, ms: number) =>
      until(async () => {
        const failed = program.events.find((event) => event.name === "planning://failed");
        if (failed) throw new Error(String(failed.payload));
        return program.events.find((event) => event.name === name)?.payload;
      }, ms);
    try {
      const window = await findWindow(display);
      const drawn = (await step("planning://drawn", 240_000)) as { stored: number; chips: number; more: string[]; title: string; hash: string };
      const now = new Date();
      expect(drawn).toEqual({
        stored: 47,
        chips: 44,
        more: ["+3 more"],
        title: now.toLocaleDateString("en-US", { month: "long", year: "numeric" }),
        hash: "#/mealplans",
      });
      await shot(window, "month");
    } finally {
      await program.stop();
    }
  }, 600_000);
});
