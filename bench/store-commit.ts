/**
 * What a user waits for when a recipe is saved: from the write on the page to
 * the subscribed recipe list showing it, through the application's store on
 * its real tables and change log, over a library of 1,000 recipes. Two kinds
 * of write, each one transaction: a new recipe (one row, as "Add Recipe"
 * does) and a whole recipe (the recipe, 12 lines and 4 tags). Run in headless
 * Chromium (origin-private pool, a profile on disk) and in the desktop window
 * under Xvfb (the database file through the shell), alternating, with the
 * machine's load beside each run.
 *
 *   npx tsx bench/store-commit.ts [rounds] [samples]
 */
import os from "node:os";
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

interface Stats {
  readonly mean: number;
  readonly median: number;
  readonly p95: number;
  readonly samples: number;
}
interface Figures {
  readonly oneRow: Stats;
  readonly wholeRecipe: Stats;
  readonly library: number;
}

const rounds = Number(process.argv[2] ?? 2);
const samples = Number(process.argv[3] ?? 100);
const bench: FixtureBench = { fixture: "store-commit", run: "benchCommit", args: [1000, 10, samples], shellTimeoutMs: 600_000 };
const load = () => os.loadavg()[0]!.toFixed(1);
const line = (s: Stats) => `mean ${s.mean.toFixed(2)}, median ${s.median.toFixed(2)}, p95 ${s.p95.toFixed(2)} ms`;

const results: Array<{ where: string; figures: Figures }> = [];
for (let round = 1; round <= rounds; round++) {
  for (const [where, runner] of [
    ["Chromium", runInChromium<Figures>],
    ["window", runInDesktopShell<Figures>],
  ] as const) {
    const before = load();
    const figures = await runner(bench);
    results.push({ where, figures });
    console.log(
      `round ${round}, ${where.padEnd(8)} (load ${before} → ${load()}, ${figures.library} recipes): ` +
        `new recipe ${line(figures.oneRow)}; whole recipe ${line(figures.wholeRecipe)}`,
    );
  }
}
const meanOf = (where: string, kind: "oneRow" | "wholeRecipe") => {
  const runs = results.filter((r) => r.where === where).map((r) => r.figures[kind].mean);
  return runs.reduce((a, b) => a + b, 0) / runs.length;
};
for (const kind of ["oneRow", "wholeRecipe"] as const) {
  const ratio = meanOf("window", kind) / meanOf("Chromium", kind);
  console.log(
    `${kind === "oneRow" ? "new recipe" : "whole recipe"}: window ${meanOf("window", kind).toFixed(2)} ms vs Chromium ` +
      `${meanOf("Chromium", kind).toFixed(2)} ms = ${ratio.toFixed(2)}× (aim ≤ 2×: ${ratio <= 2 ? "holds" : "missed"})`,
  );
}
