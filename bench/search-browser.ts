/**
 * The recipe search over 10,000 generated recipes in a real page, with the
 * store's worker on its own thread: in headless Chromium and in the desktop
 * shell's web view under Xvfb. Prints the time to build the index from the
 * feed and the longest the page was blocked meanwhile, the median and 95th
 * percentile of a search, and the time from a title change to the index
 * finding the new title.
 * Run: npx tsx bench/search-browser.ts [count]
 */
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

interface Figures {
  readonly count: number;
  readonly writeMs: number;
  readonly buildMs: number;
  readonly buildBlockMs: number;
  readonly searchMedian: number;
  readonly searchP95: number;
  readonly changeMedian: number;
  readonly changeBlockMs: number;
}
const count = Number(process.argv[2] ?? 10_000);
const report = (where: string, f: Figures) => {
  console.log(`${where}, ${f.count} recipes (written through the store in ${(f.writeMs / 1000).toFixed(1)} s):`);
  console.log(`  index built from the feed: ${f.buildMs.toFixed(0)} ms, page blocked at most ${f.buildBlockMs.toFixed(1)} ms (aim: 50 ms)`);
  console.log(`  search: median ${f.searchMedian.toFixed(3)} ms, p95 ${f.searchP95.toFixed(3)} ms (aim: median under 1 ms)`);
  console.log(`  title change to new title found: median ${f.changeMedian.toFixed(0)} ms, page blocked at most ${f.changeBlockMs.toFixed(1)} ms`);
};

const bench: FixtureBench = { fixture: "search-browser", run: "benchSearch", args: [count], shellTimeoutMs: 1_800_000 };
report("Chromium", await runInChromium<Figures>(bench));
report("Desktop shell (WebKitGTK)", await runInDesktopShell<Figures>(bench));
