/**
 * Every generated magazine ("Discover") over 10,000 generated recipes in a
 * real page: in headless Chromium and in the desktop shell's web view under
 * Xvfb. Prints the time to work them all out in slices, as the magazines
 * screen does for a large library, with the longest the page was blocked
 * meanwhile; and, for comparison, the time to do it in one go on summaries
 * never seen and on summaries read before.
 * Run: npx tsx bench/magazines.ts [count] [--chromium-only]
 */
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

interface Figures {
  readonly count: number;
  readonly magazines: number;
  readonly firstSlicedMs: number;
  readonly firstBlockMs: number;
  readonly slicedMedianMs: number;
  readonly medianBlockMs: number;
  readonly worstBlockMs: number;
  readonly atOnceMedianMs: number;
  readonly rereadMedianMs: number;
}
const count = Number(process.argv[2] ?? 10_000);
const report = (where: string, f: Figures) => {
  console.log(`${where}, ${f.count} recipes, ${f.magazines} magazines:`);
  console.log(`  in slices: first run ${f.firstSlicedMs.toFixed(0)} ms (page blocked at most ${f.firstBlockMs.toFixed(1)} ms), ` +
    `median of 7 ${f.slicedMedianMs.toFixed(0)} ms with a longest block of ${f.medianBlockMs.toFixed(1)} ms (median), ` +
    `${f.worstBlockMs.toFixed(1)} ms at worst (aim: 100 ms, 50 ms)`);
  console.log(`  in one go: median ${f.atOnceMedianMs.toFixed(0)} ms on new summaries, ${f.rereadMedianMs.toFixed(0)} ms on summaries read before`);
};

const bench: FixtureBench = { fixture: "magazines", run: "benchMagazines", args: [count], shellTimeoutMs: 600_000 };
report("Chromium", await runInChromium<Figures>(bench));
if (!process.argv.includes("--chromium-only")) report("Desktop shell (WebKitGTK)", await runInDesktopShell<Figures>(bench));
