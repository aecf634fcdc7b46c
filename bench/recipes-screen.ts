/**
 * The recipes screen with 10,000 generated recipes, in headless Chromium and
 * in the desktop shell's web view under Xvfb: the time from a keystroke in
 * the search box to the grid showing the new result, and the longest the
 * page was blocked while the grid scrolls from top to bottom.
 * The window draws slowly under Xvfb: 10,000 recipes take it well over 20 minutes.
 * Run: npx tsx bench/recipes-screen.ts [count]
 */
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

interface Figures {
  readonly count: number;
  readonly loadMs: number;
  readonly keystrokeMedian: number;
  readonly keystrokeP95: number;
  readonly keystrokes: number;
  readonly typingBlockMs: number;
  readonly scrollMs: number;
  readonly scrollStep: number;
  readonly scrollBlockMs: number;
  readonly mostCards: number;
}
const count = Number(process.argv[2] ?? 10_000);
const report = (where: string, f: Figures) => {
  console.log(`${where}, ${f.count} recipes (stored and shown in ${(f.loadMs / 1000).toFixed(1)} s):`);
  console.log(
    `  keystroke to new result in the grid: median ${f.keystrokeMedian.toFixed(0)} ms, p95 ${f.keystrokeP95.toFixed(0)} ms over ${f.keystrokes} keystrokes (aim: p95 within 100 ms); page blocked at most ${f.typingBlockMs.toFixed(1)} ms while typing`,
  );
  console.log(
    `  scrolling top to bottom (${f.scrollStep} px a frame): ${(f.scrollMs / 1000).toFixed(1)} s, page blocked at most ${f.scrollBlockMs.toFixed(1)} ms (aim: 50 ms), at most ${f.mostCards} cards in the page`,
  );
};

const bench: FixtureBench = { fixture: "recipes-screen", run: "benchRecipesScreen", args: [count], shellTimeoutMs: 3_600_000, withAppConfig: true };
report("Chromium", await runInChromium<Figures>(bench));
report("Desktop shell (WebKitGTK)", await runInDesktopShell<Figures>(bench));
