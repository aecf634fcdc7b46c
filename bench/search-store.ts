// The whole road of a title change over a 10,000-recipe library: the store
// writes it, the worker re-runs the search feed, the page re-indexes, and a
// search finds the new title. The worker runs in-process here (in the page it
// has its own thread), so only the time is printed, not the blocking.
import { performance } from "node:perf_hooks";
import { createMemoryAppDatabase } from "../web/data/memoryAppDatabase.testing";
import { createRecipeSearch } from "../web/data/recipeSearchIndex";
import { asRecipeId, type RecipeId } from "../web/data/schema";
import { syncSearchIndex } from "../web/data/searchIndexSync";
import { createLibrary } from "./searchLibrary";

const { recipe } = createLibrary(7);
const count = Number(process.argv[2] ?? 10_000);

const store = createMemoryAppDatabase();
const { db } = store;
await store.settle();

let start = performance.now();
const ids: RecipeId[] = [];
for (let batch = 0; batch < count; batch += 250) {
  for (let i = batch; i < Math.min(count, batch + 250); i++) {
    const { title, method, rating, lines, tag } = recipe(i);
    const created = db.insert("recipes", { title, method, rating });
    if (!created.ok) throw new Error("insert failed");
    const id = asRecipeId(created.value.id);
    ids.push(id);
    for (const item of lines) db.insert("ingredients", { recipeId: id, item });
    db.insert("recipeTags", { recipeId: id, tag });
  }
  await store.settle();
}
const writeMs = performance.now() - start;

const search = createRecipeSearch();
const waitFor = async (found: () => boolean) => {
  const started = performance.now();
  while (!found()) {
    if (performance.now() - started > 120_000) throw new Error("the index never answered");
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
};
start = performance.now();
syncSearchIndex(db, search);
await waitFor(() => search.allRecipeSummaries().length === count);
const firstFeedMs = performance.now() - start;

const changes: number[] = [];
for (let round = 0; round < 5; round++) {
  // Words no generated title has: the results are sorted by title and cut.
  const title = `Quokka ${["alpha", "bravo", "charlie", "delta", "wombat"][round]}`;
  start = performance.now();
  db.update("recipes", { id: ids[(round * 997) % count]!, title });
  await waitFor(() => search.searchRecipes({ query: title }).some((summary) => summary.title === title));
  changes.push(performance.now() - start);
}
changes.sort((a, b) => a - b);

console.log(`recipes: ${count} (5 to 14 lines and a tag each), written through the store in ${(writeMs / 1000).toFixed(1)} s`);
console.log(`first feed answer indexed: ${firstFeedMs.toFixed(0)} ms`);
console.log(`title change through the store to new title found: median ${changes[2]!.toFixed(0)} ms, max ${changes[4]!.toFixed(0)} ms`);
