// The recipes screen of the real application over a generated library:
// from a keystroke in the search box to the grid showing the new result, and
// the longest the page was blocked while the grid scrolls from top to bottom.
import "../../tests/e2e/recipes-app/page";
import { getRecipeSummary, recipeSearchIndex, type RecipeId } from "../../web/data";
import { searchLibrary } from "../../web/recipes/library/searchLibrary";
import { cardsInPage, cardTitles, nextFrame, scrollContainer, shownCount, typeSearch, untilShown } from "../../tests/e2e/recipes-app/drive";
import { percentile, watchBlocking, watchLongTasks } from "../pageTiming";

interface Harness {
  seed(from: number, to: number, batchSize?: number, lean?: boolean): Promise<string[]>;
  waitForLibrary(count: number): Promise<void>;
}
const harness = (window as unknown as { harness: Harness }).harness;

const countLabel = (n: number) => `${n} ${n === 1 ? "recipe" : "recipes"}`;

/** What the grid must show for a search text: its count and, in title order, its first title. */
const expectedFor = (text: string) => {
  const titles = searchLibrary(recipeSearchIndex, text, [])
    .map((id) => getRecipeSummary(id as RecipeId)?.title)
    .filter((title): title is string => title !== undefined)
    .sort((a, b) => a.localeCompare(b));
  return { count: countLabel(titles.length), first: titles[0] };
};

/** Pixels per frame: a brisk fling, some 24,000 px a second. */
const scrollStep = 400;

const queries = ["lemon", "ginger", "salmon", "curry", "crispy", "tofu", "pilaf", "squash", "honey", "prawn"];

const run = async (count: number) => {
  let started = performance.now();
  await harness.seed(0, count, 1000, true);
  await harness.waitForLibrary(count);
  await untilShown(() => shownCount() === countLabel(count) && cardTitles().length > 0, 120_000);
  const loadMs = performance.now() - started;
  // Let the feed's last refreshes finish before measuring.
  await new Promise((resolve) => setTimeout(resolve, 3000));

  // Worked out beforehand, so the benchmark's own searching is not counted as the screen's.
  const expectations = new Map(queries.flatMap((query) => [...query].map((_, i) => query.slice(0, i + 1))).map((text) => [text, expectedFor(text)]));
  const keystrokes: number[] = [];
  let stop = watchBlocking();
  let stopLong = watchLongTasks();
  for (const query of queries) {
    for (let length = 1; length <= query.length; length++) {
      const text = query.slice(0, length);
      const expected = expectations.get(text)!;
      started = performance.now();
      typeSearch(text);
      await untilShown(() => shownCount() === expected.count && (expected.first === undefined || cardTitles()[0] === expected.first));
      keystrokes.push(performance.now() - started);
    }
    typeSearch("");
    await untilShown(() => shownCount() === countLabel(count));
  }
  const typingBlockMs = stop();
  const typingLongestTaskMs = stopLong();

  const scroller = scrollContainer();
  scroller.scrollTop = 0;
  await nextFrame();
  let mostCards = 0;
  stop = watchBlocking();
  stopLong = watchLongTasks();
  started = performance.now();
  for (let before = -1; scroller.scrollTop !== before; ) {
    before = scroller.scrollTop;
    scroller.scrollTop += scrollStep;
    await nextFrame();
    mostCards = Math.max(mostCards, cardsInPage());
  }
  const scrollMs = performance.now() - started;
  const scrollBlockMs = stop();
  const scrollLongestTaskMs = stopLong();

  return {
    count,
    loadMs,
    keystrokeMedian: percentile(keystrokes, 0.5),
    keystrokeP95: percentile(keystrokes, 0.95),
    keystrokes: keystrokes.length,
    typingBlockMs,
    typingLongestTaskMs,
    scrollMs,
    scrollStep,
    scrollBlockMs,
    scrollLongestTaskMs,
    mostCards,
  };
};

Object.assign(window, { benchRecipesScreen: run });
