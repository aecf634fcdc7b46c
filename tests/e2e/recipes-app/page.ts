// The application itself, plus a harness through which tests and benchmarks
// fill its store with a generated library and link recipes to a category
// (no screen does that).
import { extendHarness } from "../appTestPage";
import { allRecipeSummaries, appDatabase, type RecipeId } from "../../../web/data";
import * as drive from "./drive";
import { recipeLibrary } from "./recipeLibrary";


const waitFor = async (done: () => boolean, ms = 300_000) => {
  const started = Date.now();
  while (!done()) {
    if (Date.now() - started > ms) throw new Error("timed out");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

/**
 * Writes recipes number `from` to `to` (exclusive) of the generated library,
 * `batchSize` to a transaction; resolves when stored. `lean` keeps one line
 * and one tag per recipe, for libraries too large to store quickly otherwise.
 */
const seed = async (from: number, to: number, batchSize = 250, lean = false): Promise<string[]> => {
  const ids: string[] = [];
  for (let batch = from; batch < to; batch += batchSize) {
    const end = Math.min(to, batch + batchSize);
    await new Promise<void>((resolve, reject) => {
      for (let i = batch; i < end; i++) {
        const recipe = recipeLibrary(i);
        const { title, method, rating, totalTime } = recipe;
        const lines = lean ? recipe.lines.slice(0, 1) : recipe.lines;
        const tags = lean ? recipe.tags.slice(0, 1) : recipe.tags;
        const created = appDatabase.insert("recipes", { title, method, rating, totalTime });
        if (!created.ok) return reject(new Error("insert failed"));
        const id = created.value.id as RecipeId;
        ids.push(id);
        for (const item of lines) appDatabase.insert("ingredients", { recipeId: id, item });
        tags.forEach((tag, t) =>
          appDatabase.insert("recipeTags", { recipeId: id, tag }, i === end - 1 && t === tags.length - 1 ? { onComplete: resolve } : {}),
        );
      }
    });
  }
  return ids;
};

extendHarness({
  drive,
  seed,
  /** Resolves once the in-memory library holds `count` recipes. */
  waitForLibrary: (count: number) => waitFor(() => allRecipeSummaries().length === count),
  libraryTitles: () => allRecipeSummaries().map((summary) => summary.title),
  /** Adds a tag to the stored recipe of this title, as an edit or another device would; resolves once stored. */
  tagRecipe: (title: string, tag: string) =>
    new Promise<void>((resolve, reject) => {
      const recipe = allRecipeSummaries().find((summary) => summary.title === title);
      if (!recipe) return reject(new Error(`no recipe titled ${title}`));
      const created = appDatabase.insert("recipeTags", { recipeId: recipe.id, tag }, { onComplete: () => resolve() });
      if (!created.ok) reject(new Error("insert failed"));
    }),
  /** A category holding the recipes of the given titles; resolves with its id once stored. */
  categoryWith: (name: string, titles: string[]) =>
    new Promise<string>((resolve, reject) => {
      const created = appDatabase.insert("categories", { name });
      if (!created.ok) return reject(new Error("insert failed"));
      const categoryId = created.value.id;
      const ids = allRecipeSummaries().filter((summary) => titles.includes(summary.title)).map((summary) => summary.id);
      ids.forEach((recipeId, i) =>
        appDatabase.insert("recipeCategories", { recipeId, categoryId }, i === ids.length - 1 ? { onComplete: () => resolve(categoryId) } : {}),
      );
      if (ids.length === 0) resolve(categoryId);
    }),
});
