/**
 * The recipes screen over a realistic generated library (full ingredient
 * lines, methods of 100 to 500 words, tags, times, a photo each), in headless
 * Chromium and in the desktop shell's web view under Xvfb: the time from a
 * keystroke in the search box to the grid showing the new result, and the
 * longest the page was blocked while the grid scrolls from top to bottom.
 * Every search result is judged by brute force over the generated texts; a
 * wrong one ends the run with a failure.
 * The window draws in software under Xvfb: 10,000 recipes take it many minutes.
 * In Chromium the page's thread is sampled (1 ms) while typing and while
 * scrolling, and the longest busy stretch of each is printed with what it ran.
 * Run: npx tsx bench/recipes-screen.ts [count] [chromium|shell|both] [photo bytes] [--no-profile]
 */
import type { FixtureBench } from "./fixturePageRuns";
import { machineLoad, runScreenBench, screenBenchArgs } from "./screenBenchRuns";
import type { LongestFrame } from "./pageTiming";

interface Figures {
  readonly count: number;
  readonly photoBytes: number;
  readonly storedMs: number;
  readonly shownMs: number;
  readonly indexedMs: number;
  readonly idleBlockMs: number;
  readonly keystrokeMedian: number;
  readonly keystrokeP95: number;
  readonly keystrokes: number;
  readonly keystrokeSteps: ReadonlyArray<{ readonly step: string; readonly median: number; readonly p95: number }>;
  readonly exact: number;
  readonly problems: ReadonlyArray<string>;
  readonly typingBlockMs: number;
  /** From the browser's record of tasks and frames of 50 ms or more; undefined where it keeps none. */
  readonly typingLongestTaskMs?: number;
  readonly scrollMs: number;
  readonly scrollStep: number;
  readonly scrollBlockMs: number;
  readonly scrollLongestTaskMs?: number;
  readonly scrollLongestFrame?: LongestFrame;
  readonly longestFrameGap: number;
  readonly longestFrameWork: { readonly newCards: number; readonly newPhotos: number };
  readonly slowFrames: number;
  readonly mostCards: number;
  readonly picturesShown: number;
  readonly photosAfterScrollMs: number;
  readonly queries: ReadonlyArray<string>;
}
const args = screenBenchArgs();
const { count, photoBytes } = args;
const load = machineLoad;
const longTasks = (ms: number | undefined) =>
  ms === undefined ? "" : ms === 0 ? "; no task or frame of 50 ms or more" : `; longest task or frame ${ms.toFixed(0)} ms`;

let failed = false;
const report = (where: string, f: Figures, loadBefore: string) => {
  console.log(`${where}, ${f.count} recipes with ${f.photoBytes ? `a ${Math.round(f.photoBytes / 1000)} KB photo each` : "no photos"}; ${loadBefore} at the start, ${load()} at the end:`);
  console.log(`  stored ${(f.storedMs / 1000).toFixed(1)} s, all shown ${(f.shownMs / 1000).toFixed(1)} s, search index complete ${(f.indexedMs / 1000).toFixed(1)} s; idle page with the library shown, longest gap between timer turns (baseline): ${f.idleBlockMs.toFixed(1)} ms`);
  console.log(
    `  keystroke to new result in the grid: median ${f.keystrokeMedian.toFixed(0)} ms, p95 ${f.keystrokeP95.toFixed(0)} ms (aim: p95 ≤ 100 ms) over ${f.keystrokes} keystrokes ` +
      `(${f.exact} with every field's matches within the limit of 100, checked exactly; the rest checked for matching and count); ` +
      `typed: ${f.queries.join(", ")}; longest gap between timer turns while typing ${f.typingBlockMs.toFixed(1)} ms${longTasks(f.typingLongestTaskMs)}`,
  );
  console.log(`  each keystroke's steps, median / p95: ${f.keystrokeSteps.map(({ step, median, p95 }) => `${step} ${median.toFixed(0)} / ${p95.toFixed(0)} ms`).join(", ")}`);
  console.log(
    `  scrolling top to bottom (${f.scrollStep} px a frame): ${(f.scrollMs / 1000).toFixed(1)} s, longest gap between timer turns ${f.scrollBlockMs.toFixed(1)} ms, ` +
      `between frames ${f.longestFrameGap.toFixed(1)} ms${longTasks(f.scrollLongestTaskMs)} (aim: no block over 50 ms); at most ${f.mostCards} cards in the page, ${f.picturesShown} photos at the bottom, ${Number.isNaN(f.photosAfterScrollMs) ? "NOT all drawn within 120 s" : `all drawn ${f.photosAfterScrollMs.toFixed(0)} ms`} after the last step`,
  );
  console.log(`  frames over 50 ms apart while scrolling: ${f.slowFrames}; the longest brought ${f.longestFrameWork.newCards} new cards and ${f.longestFrameWork.newPhotos} new photos into the page`);
  const frame = f.scrollLongestFrame;
  if (frame) {
    console.log(`  longest frame while scrolling, ${(frame.atMs / 1000).toFixed(1)} s in: ${frame.durationMs.toFixed(0)} ms = ${frame.beforeRenderMs.toFixed(0)} ms before rendering + ${frame.renderMs.toFixed(0)} ms rendering (style and layout ${frame.styleAndLayoutMs.toFixed(0)} ms)`);
    for (const script of frame.scripts) console.log(`    ${script.ms.toFixed(0)} ms (forced layout ${script.forcedLayoutMs.toFixed(0)} ms): ${script.what}`);
    const task = frame.longestTask;
    if (task) console.log(`  longest task while scrolling, ${(task.atMs / 1000).toFixed(1)} s in: ${task.durationMs.toFixed(0)} ms, ${task.what}`);
  }
  if (f.problems.length > 0) {
    failed = true;
    console.log(`  WRONG RESULTS (${f.problems.length}):`);
    for (const problem of f.problems) console.log(`    ${problem}`);
  }
};

const bench: FixtureBench = { fixture: "recipes-screen", run: "benchRecipesScreen", args: [count, photoBytes], shellTimeoutMs: 5_400_000, withAppConfig: true };

await runScreenBench<Figures>(bench, args, report);
if (failed) {
  console.error("The screen showed wrong search results.");
  process.exit(1);
}
