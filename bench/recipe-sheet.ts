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

const median = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

/** Each open gives [editor first rendered, every field shown] in milliseconds. */
const report = (where: string, times: ReadonlyArray<readonly [number, number]>) => {
  const [first, ...rest] = times;
  const shown = rest.map(([, all]) => all);
  console.log(
    `${where}: first open (loads the editor) ${first?.[1].toFixed(0)} ms; then median ${median(shown).toFixed(0)} ms, ` +
      `worst ${Math.max(...shown).toFixed(0)} ms over ${rest.length} opens (aim 150 ms); ` +
      `the editor's first render at a median ${median(rest.map(([rendered]) => rendered)).toFixed(0)} ms`,
  );
};

report("Chromium", await runInChromium<Array<[number, number]>>(bench));
report("desktop window", await runInDesktopShell<Array<[number, number]>>(bench));
