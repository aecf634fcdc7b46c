/**
 * The recipes screen with 10,000 generated recipes, in headless Chromium and
 * in the desktop shell's web view under Xvfb: the time from a keystroke in
 * the search box to the grid showing the new result, and the longest the
 * page was blocked while the grid scrolls from top to bottom.
 * The window draws in software under Xvfb: 10,000 recipes take it a few minutes.
 * Run: npx tsx bench/recipes-screen.ts [count] [chromium|shell]
 */
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

interface Figures {
  readonly count: number;
  readonly loadMs: number;
  readonly keystrokeMedian: number;
  readonly keystrokeP95: number;
  readonly keystrokes: number;
  readonly typingBlockMs: number;
  /** From the browser's record of tasks and frames of 50 ms or more; undefined where it keeps none. */
  readonly typingLongestTaskMs?: number;
  readonly scrollMs: number;
  readonly scrollStep: number;
  readonly scrollBlockMs: number;
  readonly scrollLongestTaskMs?: number;
  readonly mostCards: number;
}
const count = Number(process.argv[2] ?? 10_000);
const only = process.argv[3];
const longTasks = (ms: number | undefined) =>
  ms === undefined ? "" : ms === 0 ? "; no task or frame of 50 ms or more" : `; longest task or frame ${ms.toFixed(0)} ms`;
const report = (where: string, f: Figures) => {
  console.log(`${where}, ${f.count} recipes (stored and shown in ${(f.loadMs / 1000).toFixed(1)} s):`);
  console.log(
    `  keystroke to new result in the grid: median ${f.keystrokeMedian.toFixed(0)} ms, p95 ${f.keystrokeP95.toFixed(0)} ms over ${f.keystrokes} keystrokes (aim: p95 within 100 ms); longest gap between timer turns while typing ${f.typingBlockMs.toFixed(1)} ms${longTasks(f.typingLongestTaskMs)}`,
  );
  console.log(
    `  scrolling top to bottom (${f.scrollStep} px a frame): ${(f.scrollMs / 1000).toFixed(1)} s, longest gap between timer turns ${f.scrollBlockMs.toFixed(1)} ms${longTasks(f.scrollLongestTaskMs)} (aim: no block over 50 ms), at most ${f.mostCards} cards in the page`,
  );
};

const bench: FixtureBench = { fixture: "recipes-screen", run: "benchRecipesScreen", args: [count], shellTimeoutMs: 3_600_000, withAppConfig: true };
if (only !== "shell") report("Chromium", await runInChromium<Figures>(bench));
if (only !== "chromium") report("Desktop shell (WebKitGTK)", await runInDesktopShell<Figures>(bench));
