/**
 * The recipe search over a generated library in a real page, with the store's
 * worker on its own thread: in headless Chromium and in the desktop shell's
 * web view under Xvfb. From the feed's start: the time until every recipe's
 * summary is in the library and until search covers it all, with the longest
 * the page was blocked meanwhile; the median and 95th percentile of a search;
 * the time from a title change to the index finding it and the longest block
 * meanwhile. The baseline is the longest gap of the same watch on the idle page.
 * With --trace=file, Chromium records a performance trace of the title changes
 * (the script sampler on every thread) and prints where their longest tasks went.
 * Run: npx tsx bench/search-browser.ts [count] [chromium|shell|both] [--trace=file]
 */
import os from "node:os";
import { runInChromium, runInDesktopShell, type FixtureBench, type WindowMemory } from "./fixturePageRuns";

interface Figures {
  readonly count: number;
  readonly writeMs: number;
  readonly idleBlockMs: number;
  readonly shownMs: number;
  readonly buildMs: number;
  readonly buildBlockMs: number;
  readonly buildLongTaskMs: number | undefined;
  readonly searchMedian: number;
  readonly searchP95: number;
  readonly changeMedian: number;
  readonly changeBlockMs: number;
  readonly changeLongTaskMs: number | undefined;
  readonly heapBefore: number | undefined;
  readonly heapShown: number | undefined;
  readonly heapBuilt: number | undefined;
}
const positional = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const traceFile = process.argv.find((arg) => arg.startsWith("--trace="))?.slice("--trace=".length);
const count = Number(positional[0] ?? 10_000);
const where = positional[1] ?? "both";
const load = () => `load ${os.loadavg()[0]!.toFixed(1)} on ${os.cpus().length} cores`;
const longTask = (ms: number | undefined) => (ms === undefined ? "" : `; longest task by the browser's record ${ms.toFixed(0)} ms`);
const report = (name: string, f: Figures & WindowMemory) => {
  console.log(`${name}, ${f.count} recipes (written through the store in ${(f.writeMs / 1000).toFixed(1)} s), ${load()}:`);
  console.log(`  idle page, longest gap (baseline): ${f.idleBlockMs.toFixed(1)} ms`);
  console.log(`  every recipe in the library: ${f.shownMs.toFixed(0)} ms; search complete: ${f.buildMs.toFixed(0)} ms (aim 3,000 ms)`);
  console.log(`  page blocked at most ${f.buildBlockMs.toFixed(1)} ms meanwhile (aim 50 ms)${longTask(f.buildLongTaskMs)}`);
  if (f.heapBefore !== undefined)
    console.log(`  script heap: ${f.heapBefore.toFixed(0)} MiB before the feed, ${f.heapShown!.toFixed(0)} MiB with every summary, ${f.heapBuilt!.toFixed(0)} MiB with the index built`);
  if (f.windowMemory && f.bareMemory) {
    const { windowMemory: w, bareMemory: b } = f;
    console.log(`  memory with the index built, every process of the window: RSS ${w.rssMiB.toFixed(0)} MiB, PSS ${w.pssMiB.toFixed(0)} MiB (${w.processes} processes); ` +
      `bare GTK3 + WebKitGTK window (baseline): RSS ${b.rssMiB.toFixed(0)} MiB, PSS ${b.pssMiB.toFixed(0)} MiB; ratio RSS ${(w.rssMiB / b.rssMiB).toFixed(2)} (aim 2)`);
  }
  console.log(`  search: median ${f.searchMedian.toFixed(3)} ms, p95 ${f.searchP95.toFixed(3)} ms`);
  console.log(`  title change to new title found: median ${f.changeMedian.toFixed(0)} ms (aim 500 ms), page blocked at most ${f.changeBlockMs.toFixed(1)} ms (aim 50 ms)${longTask(f.changeLongTaskMs)}`);
};

const bench: FixtureBench = {
  fixture: "search-browser",
  run: "benchSearch",
  args: [count],
  shellTimeoutMs: 3_600_000,
  measureMemory: true,
  ...(traceFile ? { traceFile } : {}),
};
if (where !== "shell") report("Chromium", await runInChromium<Figures>(bench));
if (where !== "chromium") report("Desktop shell (WebKitGTK)", await runInDesktopShell<Figures>(bench));
