/**
 * The magazines screen over a realistic generated library (full ingredient
 * lines, methods of 100 to 500 words, tags, times, a photo each), in headless
 * Chromium and in the desktop shell's web view under Xvfb: from a press on
 * "Magazines" to every "Discover" cover listed with its name and count, and
 * to every cover drawn with its photo, with the longest the page was blocked
 * meanwhile, three times. The covers are checked against the magazines the
 * rules give, worked out in the benchmark; a wrong list fails the run.
 * In Chromium the page's thread is sampled (1 ms) while the screen opens.
 * Run: npx tsx bench/magazines.ts [count] [chromium|shell|both] [photo bytes] [--no-profile]
 */
import type { FixtureBench } from "./fixturePageRuns";
import { machineLoad, runScreenBench, screenBenchArgs } from "./screenBenchRuns";
import type { LongestFrame } from "./pageTiming";

interface Figures {
  readonly count: number;
  readonly photoBytes: number;
  readonly storedMs: number;
  readonly shownMs: number;
  readonly idleBlockMs: number;
  readonly magazines: ReadonlyArray<{ readonly name: string; readonly count: number }>;
  readonly rounds: ReadonlyArray<{ readonly listedMs: number; readonly drawnMs: number; readonly blockMs: number; readonly longTaskMs?: number }>;
  readonly longestFrame?: LongestFrame;
  readonly problems: ReadonlyArray<string>;
}
const args = screenBenchArgs();
const { count, photoBytes } = args;
const load = machineLoad;

let failed = false;
const report = (where: string, f: Figures, loadBefore: string) => {
  console.log(`${where}, ${f.count} recipes with ${f.photoBytes ? `a ${Math.round(f.photoBytes / 1000)} KB photo each` : "no photos"}; ${loadBefore} at the start, ${load()} at the end:`);
  console.log(`  stored ${(f.storedMs / 1000).toFixed(1)} s, all in the library ${(f.shownMs / 1000).toFixed(1)} s; idle page, longest gap between timer turns (baseline): ${f.idleBlockMs.toFixed(1)} ms`);
  console.log(`  ${f.magazines.length} magazines due: ${f.magazines.map((m) => `${m.name} (${m.count})`).join(", ")}`);
  for (const [i, r] of f.rounds.entries())
    console.log(`  press on "Magazines" ${i + 1}: every cover listed ${r.listedMs.toFixed(0)} ms, every cover's photo drawn ${Number.isNaN(r.drawnMs) ? "NOT within 60 s" : `${r.drawnMs.toFixed(0)} ms`}; ` +
      `page blocked at most ${r.blockMs.toFixed(1)} ms (aim 50 ms)${r.longTaskMs === undefined ? "" : `, longest task or frame ${r.longTaskMs.toFixed(0)} ms`}`);
  const frame = f.longestFrame;
  if (frame) {
    console.log(`  longest frame: ${frame.durationMs.toFixed(0)} ms = ${frame.beforeRenderMs.toFixed(0)} ms before rendering + ${frame.renderMs.toFixed(0)} ms rendering (style and layout ${frame.styleAndLayoutMs.toFixed(0)} ms)`);
    for (const script of frame.scripts) console.log(`    ${script.ms.toFixed(0)} ms (forced layout ${script.forcedLayoutMs.toFixed(0)} ms): ${script.what}`);
  }
  if (f.problems.length > 0) {
    failed = true;
    console.log(`  WRONG (${f.problems.length}):`);
    for (const problem of f.problems) console.log(`    ${problem}`);
  }
};

const bench: FixtureBench = { fixture: "magazines", run: "benchMagazines", args: [count, photoBytes], shellTimeoutMs: 5_400_000, withAppConfig: true };
await runScreenBench<Figures>(bench, args, report);
if (failed) {
  console.error("The magazines screen showed wrong magazines.");
  process.exit(1);
}
