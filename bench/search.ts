// Prints how the in-memory recipe search performs over a generated library: the build, a
// search, and a title change and a new rating found by the index, beside the same changes
// made by taking the recipe out of the index and indexing it whole again.
// Run: npx tsx bench/search.ts [count]
import os from "node:os";
import { performance } from "node:perf_hooks";
import { createRecipeSearch } from "../web/data/recipeSearchIndex";
import type { RecipeFeedRow } from "../web/data/recipeSummary";
import { createLibrary } from "./searchLibrary";

const { pick, recipe } = createLibrary(42);

const rows: RecipeFeedRow[] = Array.from({ length: Number(process.argv[2] ?? 10_000) }, (_, i) => {
  const { title, method, rating, lines, tag } = recipe(i);
  return {
    id: `recipe${i}`,
    title,
    method,
    rating,
    prepTime: "10 min",
    ingredients: lines.map((item) => ({ item })),
    tags: [{ tag }],
    pictures: [],
  };
});

const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * p)]!;

// The longest stretch the event loop could not run a timer while work went on.
const watchBlocking = () => {
  let last = performance.now();
  let longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 1);
  return () => (clearInterval(timer), longest);
};

const search = createRecipeSearch();
const stop = watchBlocking();
let start = performance.now();
await search.indexFeedRows(rows);
const buildMs = performance.now() - start;
const buildBlockMs = stop();

const times: number[] = [];
for (let i = 0; i < 500; i++) {
  const query = i % 2 ? pick() : pick().slice(0, 4);
  start = performance.now();
  search.searchRecipes({ query });
  times.push(performance.now() - start);
}

const changeTimes = (change: (row: RecipeFeedRow, round: number) => RecipeFeedRow) => {
  const times: number[] = [];
  const wholeTimes: number[] = [];
  return async () => {
    for (let round = 0; round < 5; round++) {
      const at = (round * 997 + 13) % rows.length;
      rows[at] = change(rows[at]!, round);
      let started = performance.now();
      // As the page's feed hands it over: the rows of the recipes a write touched.
      await search.indexFeedRows([rows[at]!]);
      times.push(performance.now() - started);
      // The baseline: the next recipe taken out and indexed again whole with the same change.
      const other = change(rows[at + 1]!, round);
      rows[at + 1] = other;
      started = performance.now();
      search.recipeSearchIndex.remove(other.id).add({
        id: other.id, title: other.title, method: other.method ?? null, url: null, prepTime: other.prepTime ?? null,
        cookTime: null, totalTime: null, createdAt: null, rating: other.rating ?? null,
        tags: [String((other.tags as { tag: string }[])[0]!.tag)], ingredients: (other.ingredients as { item: string }[]).map((line) => line.item),
      });
      wholeTimes.push(performance.now() - started);
      await search.indexFeedRows([other]);
    }
    return { median: percentile(times, 0.5), whole: percentile(wholeTimes, 0.5) };
  };
};
const title = await changeTimes((row, round) => ({ ...row, title: `Quokka surprise ${round}` }))();
const found = search.searchRecipes({ query: "quokka" }).length;
const rating = await changeTimes((row, round) => ({ ...row, rating: round }))();

console.log(`recipes: ${rows.length}; load ${os.loadavg()[0]!.toFixed(1)} (1 min) on ${os.cpus().length} cores`);
console.log(`index build: ${buildMs.toFixed(0)} ms (longest block ${buildBlockMs.toFixed(1)} ms)`);
console.log(`search: median ${percentile(times, 0.5).toFixed(3)} ms, p95 ${percentile(times, 0.95).toFixed(3)} ms`);
console.log(`title change indexed: median ${title.median.toFixed(2)} ms (whole recipe again: ${title.whole.toFixed(2)} ms); new titles found: ${found} of 10`);
console.log(`rating change indexed: median ${rating.median.toFixed(2)} ms (whole recipe again: ${rating.whole.toFixed(2)} ms)`);
