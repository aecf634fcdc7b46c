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
 * In the window, its memory summed over its processes beside a bare GTK3 +
 * WebKitGTK window's, each process by kind of memory, at the page's stages;
 * with --gc-log also the size of each script heap at its last collection. The
 * window is then started again on the library it wrote and measured once more,
 * as a user opens a library: the first window's memory also holds what
 * writing the library left behind.
 * First, the headline: the program itself (the application's recipes screen)
 * started on a copy of a home holding the library: from the process start to
 * the first cards, the whole library shown and search complete, and its
 * memory once settled beside a bare window's.
 * Run: npx tsx bench/search-browser.ts [count] [program|chromium|shell|both] [--trace=file] [--gc-log]
 * (both: the program, then the bench page in Chromium and in the window)
 */
import os from "node:os";
import { runInChromium, runInDesktopShell, type FixtureBench, type WindowMemory } from "./fixturePageRuns";
import { describeBreakdown } from "./processMemory";
import { startDisplay } from "../tests/e2e/host/harness";
import { copyHome, journeyProbe, seedWindowHome, windowIndexed } from "./libraryJourney";

interface Figures {
  readonly count: number;
  readonly reopened: boolean;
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
const logCollections = process.argv.includes("--gc-log");
const traceFile = process.argv.find((arg) => arg.startsWith("--trace="))?.slice("--trace=".length);
const count = Number(positional[0] ?? 10_000);
const where = positional[1] ?? "both";
const load = () => `load ${os.loadavg()[0]!.toFixed(1)} on ${os.cpus().length} cores`;
const longTask = (ms: number | undefined) => (ms === undefined ? "" : `; longest task by the browser's record ${ms.toFixed(0)} ms`);
const report = (name: string, f: Figures & WindowMemory) => {
  console.log(
    f.reopened
      ? `${name}, started again on the ${f.count} recipes it wrote, ${load()}:`
      : `${name}, ${f.count} recipes (written through the store in ${(f.writeMs / 1000).toFixed(1)} s), ${load()}:`,
  );
  console.log(`  idle page, longest gap (baseline): ${f.idleBlockMs.toFixed(1)} ms`);
  console.log(`  every recipe in the library: ${f.shownMs.toFixed(0)} ms; search complete: ${f.buildMs.toFixed(0)} ms (aim 3,000 ms)`);
  console.log(`  page blocked at most ${f.buildBlockMs.toFixed(1)} ms meanwhile (aim 50 ms)${longTask(f.buildLongTaskMs)}`);
  if (f.heapBefore !== undefined)
    console.log(`  script heap: ${f.heapBefore.toFixed(0)} MiB before the feed, ${f.heapShown!.toFixed(0)} MiB with every summary, ${f.heapBuilt!.toFixed(0)} MiB with the index built`);
  if (f.windowMemory && f.bareMemory) {
    const { windowMemory: w, bareMemory: b } = f;
    if (f.windowMemoryAtOnce)
      console.log(`  memory right after the title changes: RSS ${f.windowMemoryAtOnce.rssMiB.toFixed(0)} MiB, PSS ${f.windowMemoryAtOnce.pssMiB.toFixed(0)} MiB; settled after ${(w.afterMs / 1000).toFixed(0)} s:`);
    console.log(`  memory with the index built, every process of the window: RSS ${w.rssMiB.toFixed(0)} MiB, PSS ${w.pssMiB.toFixed(0)} MiB (${w.processes} processes); ` +
      `bare GTK3 + WebKitGTK window (baseline): RSS ${b.rssMiB.toFixed(0)} MiB, PSS ${b.pssMiB.toFixed(0)} MiB; ratio RSS ${(w.rssMiB / b.rssMiB).toFixed(2)} (aim 2), ${load()}`);
    for (const { stage, memory, breakdown } of f.stages ?? []) {
      console.log(`  window at "${stage}": RSS ${memory.rssMiB.toFixed(0)}, PSS ${memory.pssMiB.toFixed(0)} MiB`);
      console.log(describeBreakdown(breakdown.filter((p) => /WebProcess/.test(p.name)), "    "));
    }
    console.log(`  the window with the index built, by process (MiB):\n${describeBreakdown(f.windowBreakdown ?? [])}`);
    console.log(`  the bare window, by process (MiB):\n${describeBreakdown(f.bareBreakdown ?? [])}`);
    const heaps = [...(f.lastCollections ?? new Map()).values()].sort((a, b) => b.lastMiB - a.lastMiB);
    if (heaps.length > 0)
      console.log(`  script heaps of the window's page and workers, live after the last collection (largest after any): ${heaps.map((h) => `${h.lastMiB.toFixed(0)} (${h.largestMiB.toFixed(0)})`).join(", ")} MiB`);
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
  logCollections,
  reopen: true,
  ...(traceFile ? { traceFile } : {}),
};
// The program as a user starts it on a library it wrote before: the application's recipes
// screen, its search fed as the program feeds it; from the process start, on a fresh copy of the home.
const program = async () => {
  const probe = await journeyProbe();
  const display = await startDisplay();
  try {
    await seedWindowHome(display, probe, count, 0);
    for (let start = 0; start < 2; start++) {
      const copy = copyHome(display);
      try {
        const f = await windowIndexed(copy.display, probe, count);
        console.log(
          `The program (recipes screen, drawing: ${f.rendering ?? "not said"}), ${count} recipes, started on a copy of the home it wrote, ${load()}: ` +
            `first cards ${(f.firstCardsMs / 1000).toFixed(1)} s, the library shown ${(f.libraryShownMs / 1000).toFixed(1)} s, ` +
            `search complete ${(f.indexedMs / 1000).toFixed(1)} s after the process started (${((f.indexedMs - f.libraryShownMs) / 1000).toFixed(1)} s after the library showed; aim ≤ 5 s), ` +
            `longest gap between timer turns meanwhile ${f.blockMs.toFixed(0)} ms (aim 50 ms); ` +
            `memory once settled RSS ${f.memory.rssMiB.toFixed(0)} MiB, PSS ${f.memory.pssMiB.toFixed(0)} MiB; bare window RSS ${f.bare.rssMiB.toFixed(0)} MiB, PSS ${f.bare.pssMiB.toFixed(0)} MiB: ` +
            `${(f.memory.rssMiB / f.bare.rssMiB).toFixed(2)}× RSS, ${(f.memory.pssMiB / f.bare.pssMiB).toFixed(2)}× PSS (aim 2×)`,
        );
      } finally {
        copy.remove();
      }
    }
  } finally {
    await display.stop();
  }
};
if (where === "program" || where === "both" || where === "all") await program();
if (where === "program") process.exit(0);
if (where !== "shell") report("Chromium", await runInChromium<Figures>(bench));
if (where !== "chromium") {
  const { startedAgain, ...written } = await runInDesktopShell<Figures>(bench);
  report(`Desktop shell (WebKitGTK, drawing: ${written.rendering ?? "not said"})`, written);
  if (startedAgain) report(`Desktop shell (WebKitGTK, drawing: ${startedAgain.rendering ?? "not said"})`, startedAgain);
}
