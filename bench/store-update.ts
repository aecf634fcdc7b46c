/**
 * The time from an `update` of one cell to the patched rows of a subscribed
 * query over 1,000 rows, through the shared database worker in headless
 * Chromium (origin-private pool) and inside the real desktop shell under
 * Xvfb (its database file store), after a warm-up.
 * Run: npx tsx bench/store-update.ts
 */
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

interface Figures {
  readonly median: number;
  readonly p90: number;
  readonly rows: number;
}
const rowCount = 1000;
const warmUp = 20;
const samples = 101;
const report = (where: string, result: Figures) =>
  console.log(
    `${where}: update of one cell to patched rows over ${result.rows} rows: ` +
      `median ${result.median.toFixed(2)} ms, p90 ${result.p90.toFixed(2)} ms (aim: under 30 ms)`,
  );

const bench: FixtureBench = {
  fixture: "store-update",
  run: "benchUpdate",
  args: [rowCount, warmUp, samples],
  shellTimeoutMs: 300_000,
};
report("Chromium, origin-private pool", await runInChromium<Figures>(bench));
report("Desktop shell, database file store", await runInDesktopShell<Figures>(bench));
