/**
 * The meal-plan month in the desktop window under Xvfb: a month holding 47
 * meals of a generated library, eight of them on the 20th, is drawn with five
 * chips on that day and its "+3 more" badge. January 2027, six weeks, shows every
 * week in rows of equal height at 800x600, 1200x800 and 1400x900, the 31st reachable by
 * scrolling. Screenshots of the window go to MORVEL_SCREENSHOTS when that is set.
 */
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  findWindow, launch, pagePrelude, pageSteps, run, shot as shootWindow, scriptFile, startDisplay, until, xdotool, type Display,
} from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import { measureMonthSource, type MonthLayout } from "./monthLayout";
import { screenshotFile } from "./screenshots";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "planning-app"), "planning-app", true);
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

const shot = async (window: string, name: string) => {
  const file = screenshotFile(`planning-shell-${name}.png`);
  if (file) await run(display.env, "import", ["-window", window, file]);
};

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
    const step = pageSteps(program, "planning://failed");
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

  test("shows every week of a six-week month in rows of equal height at three window sizes", async () => {
    const sizes = [[800, 600], [1200, 800], [1400, 900]] as const;
    const script = scriptFile(
      display,
      `(async () => {
        ${pagePrelude}
        const measure = ${measureMonthSource};
        const label = (year, month) => new Date(year, month, 1).toLocaleDateString("en-US", { month: "long", year: "numeric" });
        const title = () => document.querySelector('[data-slot="calendar-title"]')?.textContent;
        // Month by month from the one shown: a change of the layout's width class starts the screen afresh.
        const showMonth = async (year, month) => {
          const now = new Date();
          for (;;) {
            const shown = await find(title);
            if (shown === label(year, month)) return;
            const offset = Array.from({ length: 121 }, (_, i) => i - 60).find((k) => label(now.getFullYear(), now.getMonth() + k) === shown);
            const away = (year - now.getFullYear()) * 12 + month - now.getMonth() - offset;
            document.querySelector('button[aria-label="' + (away > 0 ? "Next month" : "Previous month") + '"]').click();
            await find(() => title() !== shown);
          }
        };
        while (!document.querySelector('[data-slot="page-layout"]')) await pause(20);
        location.hash = "#/mealplans";
        for (const [width, height] of ${JSON.stringify(sizes)}) {
          emit("planning://size", [width, height]);
          // The window's frame may take a few pixels of its size.
          await find(() => Math.abs(innerWidth - width) <= 16, 120000).catch(() => {
            throw new Error("the page is " + innerWidth + "x" + innerHeight + ", not " + width + " wide");
          });
          // The screen may start afresh once more as the new size settles: show the month until it stays.
          for (;;) {
            await showMonth(2027, 0);
            await find(() => document.querySelector('[data-slot="month-view"] [data-date="2027-01-31"]'));
            await pause(300);
            if (document.querySelector('[data-slot="month-view"] [data-date="2027-01-31"]')) break;
          }
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          emit("planning://measured", { ...measure("2027-01-31"), height: innerHeight, errors });
        }
      })().catch((error) => __MORVEL__.invoke("plugin:event|emit", { event: "planning://failed", payload: String(error) }));`,
    );
    const program = launch(display, probe, ["--script", script]);
    // The n-th event of a name, failing at once when the page reports a failure.
    const nth = (name: string, index: number, ms: number) =>
      until(async () => {
        const failed = program.events.find((event) => event.name === "planning://failed");
        if (failed) throw new Error(String(failed.payload));
        return program.events.filter((event) => event.name === name)[index] ?? undefined;
      }, ms);
    try {
      const window = await findWindow(display);
      for (const [index, [width, height]] of sizes.entries()) {
        await nth("planning://size", index, 240_000);
        // A resize asked while the window is busy can be lost under Xvfb: ask again until the page has measured.
        let event: Awaited<ReturnType<typeof nth>> | undefined;
        while (!event) {
          await xdotool(display, "windowsize", window, String(width), String(height));
          event = await nth("planning://measured", index, 10_000).catch((error: unknown) => {
            if (String(error).includes("timed out waiting")) return undefined;
            throw error;
          });
        }
        const measured = event.payload as MonthLayout & { height: number; errors: string[] };
        expect({ title: measured.title, weeks: measured.rowHeights.length, errors: measured.errors })
          .toEqual({ title: "January 2027", weeks: 6, errors: [] });
        expect(Math.abs(measured.width - width)).toBeLessThanOrEqual(16);
        expect(Math.max(...measured.rowHeights) - Math.min(...measured.rowHeights)).toBeLessThanOrEqual(1);
        expect(measured.cardHoldsAll).toBe(true);
        expect(measured.dayShown).toBe(true);
        if (width === 1200) {
          await shootWindow(display, window, "planning-shell-january-2027.png", {
            pointer: [[100, 760], [110, 770]],
          });
        }
      }
    } finally {
      await program.stop();
    }
  }, 600_000);
});
