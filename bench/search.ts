// Prints how the in-memory recipe search performs over a generated library.
import { performance } from "node:perf_hooks";
import { createRecipeSearch } from "../web/data/recipeSearchIndex";
import type { RecipeFeedRow } from "../web/data/recipeSummary";
import { createLibrary } from "./searchLibrary";

const { pick, recipe } = createLibrary(42);

const rows: RecipeFeedRow[] = Array.from({ length: 10_000 }, (_, i) => {
  const { title, method, rating, lines, tag } = recipe(i);
  return {
    id: `recipe${i}`,
    title,
    method,
    rating,
    prepTime: "10 min",
    ingredients: lines.map((item) => ({ item })),
    tags: [{ tag }],
    images: [],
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
let stop = watchBlocking();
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

const changed = rows.map((row, i) => (i === 1234 ? { ...row, title: "Quokka surprise" } : row));
stop = watchBlocking();
start = performance.now();
await search.indexFeedRows(changed);
const changeMs = performance.now() - start;
const changeBlockMs = stop();
const found = search.searchRecipes({ query: "quokka" }).map((s) => s.title);

console.log(`recipes: ${rows.length}`);
console.log(`index build: ${buildMs.toFixed(0)} ms (longest block ${buildBlockMs.toFixed(1)} ms)`);
console.log(`search: median ${percentile(times, 0.5).toFixed(3)} ms, p95 ${percentile(times, 0.95).toFixed(3)} ms`);
console.log(`title change to new title found: ${changeMs.toFixed(0)} ms (longest block ${changeBlockMs.toFixed(1)} ms) -> ${found.join(", ")}`);
