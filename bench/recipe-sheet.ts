/**
 * Time from opening the sheet of a recipe with 60 ingredient lines, 4
 * pictures and a 5,000-word method to its fields being shown, in headless
 * Chromium and in the desktop shell's web view under Xvfb, with each step of
 * a reopen; the reopens alternate as the application shows the sheet (sliding
 * in) and the other way (in place).
 *
 *   npx tsx bench/recipe-sheet.ts [runs]
 */
import os from "node:os";
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";
import type { OpenSteps } from "../tests/e2e/recipe-sheet/page";

const runs = Number(process.argv[2] ?? 11);
const bench: FixtureBench = {
  fixture: "../tests/e2e/recipe-sheet",
  run: "benchRecipeSheet",
  args: [runs],
  shellTimeoutMs: 300_000,
  withAppConfig: true,
};

interface Result {
  readonly opens: ReadonlyArray<OpenSteps>;
  readonly editorBuild: number;
}

const median = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
const p95 = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))] ?? NaN;
const ms = (value: number) => `${value.toFixed(0)} ms`;

const report = (where: string, { opens, editorBuild }: Result) => {
  const [first, ...rest] = opens;
  console.log(`${where} (load ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}): first open (loads the editor) ${ms(first!.shown)}; ` +
    `the method's editor built on its own in ${ms(editorBuild)} (median of 9)`);
  for (const asTheApp of [true, false]) {
    const these = rest.filter((open) => open.asTheApp === asTheApp);
    const motion = these[0]?.motion;
    const shown = these.map((open) => open.shown);
    const step = (key: keyof Omit<OpenSteps, "motion" | "asTheApp">) => median(these.map((open) => open[key]));
    console.log(
      `  ${asTheApp ? "as the app shows it" : "the other way     "} (${motion ? "with the slide" : "without the slide"}): fields shown median ${ms(median(shown))}, p95 ${ms(p95(shown))}, worst ${ms(Math.max(...shown))} ` +
        `over ${these.length} reopens (aim: p95 ≤ 150 ms in the window); medians of the steps: rows from the store ${ms(step("rows"))}, ` +
        `React's commit (render, editor build) ${ms(step("committed"))}, first frame ${ms(step("firstFrame"))}, shown ${ms(step("shown"))}, ` +
        `slide ended ${ms(step("settled"))}; ${step("frames")} frames, longest gap ${ms(step("longestFrameGap"))}`,
    );
  }
};

report("Chromium", await runInChromium<Result>(bench));
report("desktop window", await runInDesktopShell<Result>(bench));
