// Meal planning with 10,000 recipes in headless Chromium: the time from a keystroke in the
// recipe picker's search to its list showing the result (the count line, then the first row
// drawn with its recipe), median and p95 over one-letter steps of a few words; and the time
// from "Next month" to a month of 120 meals drawn, first and median. Also the page's longest
// task during each.
// Run: npx tsx bench/planning.ts [recipes]
import path from "node:path";
import { keepRelayLocal, launchAppBrowser } from "../tests/e2e/appBrowser";
import { serveAppPage } from "../tests/e2e/appPageServer";

const recipes = Number(process.argv[2] ?? 10_000);
const meals = 120;
const words = ["salmon", "lentil stew", "honey", "olive oil", "spicy", "creamy pork", "tofu"];

interface Timed<T> {
  readonly result: T;
  readonly longest: number;
  readonly longTasks: number;
}
type Harness = {
  seed(from: number, to: number): Promise<string[]>;
  waitForLibrary(count: number): Promise<void>;
  scheduleMeals(ids: string[], year: number, month: number, count: number): Promise<number>;
  bench: {
    pickerKeystrokes(words: string[]): Promise<Timed<Array<{ text: string; count: number; rows: number }>>>;
    monthDraws(chips: number, runs: number): Promise<Timed<number[]>>;
  };
};
declare const harness: Harness;

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)]!;
};
const ms = (value: number) => `${value.toFixed(1)} ms`;

const served = await serveAppPage(path.resolve(import.meta.dirname, "../tests/e2e/planning-app"));
const browser = await launchAppBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  await keepRelayLocal(context);
  const page = await context.newPage();
  await page.goto(`${served.origin}/mealplans`);
  await page.waitForFunction(() => "harness" in window && document.querySelector('[data-slot="month-view"]'));
  const seeded = Date.now();
  const next = await page.evaluate(async ([count, mealCount]) => {
    const ids = await harness.seed(0, count);
    await harness.waitForLibrary(count);
    const now = new Date();
    const month = new Date(now.getFullYear(), now.getMonth() + 1, 1);
    const stored = await harness.scheduleMeals(ids, month.getFullYear(), month.getMonth(), mealCount);
    return { stored, days: new Date(month.getFullYear(), month.getMonth() + 1, 0).getDate() };
  }, [recipes, meals] as const);
  console.log(`${recipes.toLocaleString("en-US")} recipes and ${next.stored} meals stored in ${((Date.now() - seeded) / 1000).toFixed(0)} s`);

  const month = await page.evaluate(() => harness.bench.monthDraws(120, 11));
  const [first, ...later] = month.result;
  console.log(
    `month of ${meals} meals, "Next month" to drawn: first ${ms(first!)}, later median ${ms(quantile(later, 0.5))}, ` +
      `p95 ${ms(quantile(later, 0.95))}; longest task ${ms(month.longest)}`,
  );

  await page.evaluate(() => {
    const today = document.querySelector<HTMLElement>('[data-slot="month-view"] [aria-label][tabindex="0"]');
    today!.querySelector<HTMLButtonElement>('button[aria-label="Add meal"]')!.click();
  });
  await page.waitForFunction(() => document.querySelector('[data-slot="picker-count"]'));
  const picker = await page.evaluate((list) => harness.bench.pickerKeystrokes(list), words);
  const counts = picker.result.map((sample) => sample.count);
  const rows = picker.result.map((sample) => sample.rows);
  console.log(
    `picker, ${picker.result.length} keystrokes over ${recipes.toLocaleString("en-US")} recipes (150 ms search delay included): ` +
      `count line median ${ms(quantile(counts, 0.5))}, p95 ${ms(quantile(counts, 0.95))}; ` +
      `first row drawn median ${ms(quantile(rows, 0.5))}, p95 ${ms(quantile(rows, 0.95))}; ` +
      `after the delay: rows median ${ms(quantile(rows, 0.5) - 150)}, p95 ${ms(quantile(rows, 0.95) - 150)}; ` +
      `longest task ${ms(picker.longest)} (${picker.longTasks} over 50 ms)`,
  );
  if (process.env["PLANNING_SAMPLES"]) console.log(picker.result.map((s) => `${s.text}: ${s.count.toFixed(0)}/${s.rows.toFixed(0)}`).join("  "));
  await context.close();
} finally {
  await browser.close();
  await served.close();
}
