/**
 * Time from opening the sheet of a recipe with 60 ingredient lines, 4
 * pictures and a 5,000-word method to its fields being shown, in headless
 * Chromium and in the desktop shell's web view under Xvfb.
 *
 *   npx tsx bench/recipe-sheet.ts [runs]
 */
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

const runs = Number(process.argv[2] ?? 11);
const bench: FixtureBench = {
  fixture: "../tests/e2e/recipe-sheet",
  run: "benchRecipeSheet",
  args: [runs],
  shellTimeoutMs: 300_000,
  withAppConfig: true,
};

const report = (where: string, times: ReadonlyArray<number>) => {
  const [first, ...rest] = times;
  const sorted = [...rest].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? NaN;
  const worst = sorted.at(-1) ?? NaN;
  console.log(
    `${where}: first open (loads the editor) ${first?.toFixed(0)} ms; then median ${median.toFixed(0)} ms, worst ${worst.toFixed(0)} ms over ${rest.length} opens (aim 150 ms)`,
  );
};

report("Chromium", await runInChromium<number[]>(bench));
report("desktop window", await runInDesktopShell<number[]>(bench));
