/**
 * Time from opening the sheet of a recipe with 60 ingredient lines, 4
 * pictures and a 5,000-word method to its fields being shown, in headless
 * Chromium and in the desktop shell's web view under Xvfb.
 *
 *   npx tsx bench/recipe-sheet.ts [runs]
 */
import os from "node:os";
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

const runs = Number(process.argv[2] ?? 11);
const bench: FixtureBench = {
  fixture: "../tests/e2e/recipe-sheet",
  run: "benchRecipeSheet",
  args: [runs],
  shellTimeoutMs: 300_000,
  withAppConfig: true,
};

const median = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

/** Each open gives [editor first rendered, every field shown, the recipe's rows arrived] in milliseconds. */
const report = (where: string, times: ReadonlyArray<readonly [number, number, number]>) => {
  const [first, ...rest] = times;
  const shown = rest.map(([, all]) => all);
  const p95 = [...shown].sort((a, b) => a - b)[Math.min(shown.length - 1, Math.floor(shown.length * 0.95))] ?? NaN;
  console.log(
    `${where} (load ${os.loadavg()[0]!.toFixed(1)}): first open (loads the editor) ${first?.[1].toFixed(0)} ms; then ` +
      `median ${median(shown).toFixed(0)} ms, p95 ${p95.toFixed(0)} ms, worst ${Math.max(...shown).toFixed(0)} ms over ` +
      `${rest.length} opens (aim: p95 ≤ 150 ms in the window); steps at the median: the recipe's rows from the store ` +
      `${median(rest.map(([, , loaded]) => loaded)).toFixed(0)} ms, the editor's first render ` +
      `${median(rest.map(([rendered]) => rendered)).toFixed(0)} ms`,
  );
};

report("Chromium", await runInChromium<Array<[number, number, number]>>(bench));
report("desktop window", await runInDesktopShell<Array<[number, number, number]>>(bench));
