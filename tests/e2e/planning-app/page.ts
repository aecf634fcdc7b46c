// The application with the recipes test page's harness, plus meals written
// straight to the store for the planning tests and benchmark (a month of
// meals would take a long while through the screens), and the benchmark's
// timed steps, which run in the page for frame-exact times.
import "../recipes-app/page";
import { extendHarness } from "../appTestPage";
import { allRecipeSummaries, appDatabase, asRecipeId, getRecipeSummary } from "../../../web/data";
import { localDay, toDateKey } from "../../../web/planning/calendar/dates";
import { addMealPlanItem, createMealPlanForMonth } from "../../../web/planning/mealPlanOperations";
import { mealPlanItemsByDateQuery } from "../../../web/planning/mealPlanQueries";
import { filterPickerRecipeIds } from "../../../web/planning/picker/pickerFilter";

const mealTypes = ["breakfast", "lunch", "dinner", "snack"];

/**
 * `count` meals spread over the month's days (or all on `day`), round the meal types;
 * resolves with the month's number of meals once stored.
 */
const scheduleMeals = async (recipeIds: string[], year: number, month: number, count: number, day?: number): Promise<number> => {
  const plan = createMealPlanForMonth(appDatabase, { year, month });
  const days = localDay(year, month + 1, 0).getDate();
  for (let i = 0; i < count; i++)
    addMealPlanItem(appDatabase, plan, asRecipeId(recipeIds[i % recipeIds.length]!), toDateKey(localDay(year, month, day ?? 1 + (i % days))), mealTypes[i % 4]!);
  const first = toDateKey(localDay(year, month, 1));
  const last = toDateKey(localDay(year, month, days));
  return (await appDatabase.loadQuery(mealPlanItemsByDateQuery(appDatabase, first, last))).length;
};

/** How many live plans the month starting on `firstDay` has. */
const planCount = async (firstDay: string) =>
  (await appDatabase.loadQuery(
    appDatabase.createQuery((q) => q.selectFrom("mealPlans").select("id").where("startDate", "=", firstDay).where("isDeleted", "is not", 1)),
  )).length;

extendHarness({ scheduleMeals, planCount });

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const until = async (done: () => boolean, ms = 60_000) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error("not shown in time");
    await nextFrame();
  }
  return performance.now();
};

const picker = () => document.querySelector<HTMLElement>('[data-slot="recipe-picker"]');
const pickerCount = () => picker()?.querySelector('[data-slot="picker-count"]')?.textContent ?? "";
const pickerSearch = () => picker()?.querySelector('[data-slot="picker-results"]')?.getAttribute("data-search");
/** The first row has its recipe, not the placeholder, or the list is rightly empty. */
const firstRowShown = () => {
  const results = picker()?.querySelector('[data-slot="picker-results"]');
  const first = results?.firstElementChild;
  return first?.tagName === "BUTTON" || results?.textContent?.startsWith("No recipes found") === true;
};

/** What the picker's count line should read for a search text. */
const expectedCount = (text: string) => {
  const ids = allRecipeSummaries().map((summary) => summary.id);
  const count = filterPickerRecipeIds(ids, getRecipeSummary, { text, tags: [], quickFilters: new Set() }).length;
  return `${count} ${count === 1 ? "recipe" : "recipes"}`;
};

const typeInto = (input: HTMLInputElement, text: string) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
};

/**
 * Types each word a letter at a time into the open picker; per keystroke, the time until
 * the count line reads the new result and until its first row is drawn with its recipe.
 */
const timePickerKeystrokes = async (words: string[]) => {
  const samples: Array<{ text: string; count: number; rows: number }> = [];
  const input = picker()!.querySelector<HTMLInputElement>('input[aria-label="Search recipes"]')!;
  for (const word of words) {
    for (let length = 1; length <= word.length; length++) {
      const text = word.slice(0, length);
      const wanted = expectedCount(text);
      const started = performance.now();
      typeInto(input, text);
      const counted = await until(() => pickerSearch() === text && pickerCount() === wanted);
      const drawn = await until(firstRowShown);
      samples.push({ text, count: counted - started, rows: drawn - started });
      // Let the rows' details arrive before the next keystroke, as between a typist's keys.
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    typeInto(input, "");
    await until(() => pickerSearch() === "" && pickerCount() === expectedCount(""));
  }
  return samples;
};

const monthChips = () => document.querySelectorAll('[data-slot="month-view"] [data-slot="meal-chip"]').length;
const clickButton = (name: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((button) => button.getAttribute("aria-label") === name)!.click();

/** From "Next month" to the month's `chips` chips drawn, `runs` times, going back between runs. */
const timeMonthDraws = async (chips: number, runs: number) => {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    clickButton("Next month");
    times.push((await until(() => monthChips() === chips)) - started);
    clickButton("Previous month");
    await until(() => monthChips() !== chips);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return times;
};

/** The longest tasks the page ran while `run` ran. */
const longestTasks = async <T>(run: () => Promise<T>) => {
  const durations: number[] = [];
  const observer = new PerformanceObserver((list) => list.getEntries().forEach((entry) => durations.push(entry.duration)));
  observer.observe({ type: "longtask", buffered: false });
  const result = await run();
  await nextFrame();
  observer.disconnect();
  return { result, longest: Math.max(0, ...durations), longTasks: durations.length };
};

extendHarness({
  bench: {
    pickerKeystrokes: (words: string[]) => longestTasks(() => timePickerKeystrokes(words)),
    monthDraws: (chips: number, runs: number) => longestTasks(() => timeMonthDraws(chips, runs)),
  },
});
