// The application's own page with two additions for the start-up benchmark:
// a watch that reports when the recipes route is first drawn, and a way to
// fill the store with a generated library.
import "../../web/shellStart";
import { mark } from "./watchFirstFrame";
import "../../web/main";
import { appDatabase, recipeSummaries, subscribeRecipeSummaries } from "../../web/data";
import { createLibrary } from "../searchLibrary";

const countRecipes = async () => {
  const rows = await appDatabase.loadQuery(
    appDatabase.createQuery((q) => q.selectFrom("recipes").select((eb) => eb.fn.countAll().as("count")).where("isDeleted", "is not", 1)),
  );
  return Number(rows[0]?.["count"] ?? 0);
};

/** Adds recipes, each with 8 ingredient lines and a tag, 100 per write batch. */
const seedRecipes = async (count: number): Promise<number> => {
  const { recipe } = createLibrary(7);
  for (let i = 0; i < count; i++) {
    const { title, method, rating, lines, tag } = recipe(i);
    const created = appDatabase.insert("recipes", { title, method, rating });
    if (!created.ok) throw new Error("a generated recipe was refused");
    const recipeId = created.value.id;
    for (const item of lines) appDatabase.insert("ingredients", { recipeId, item });
    appDatabase.insert("recipeTags", { recipeId, tag });
    if (i % 100 === 99) await new Promise((resolve) => setTimeout(resolve, 0));
  }
  while ((await countRecipes()) < count) await new Promise((resolve) => setTimeout(resolve, 50));
  return countRecipes();
};

const stopWatchingSummaries = subscribeRecipeSummaries(() => {
  if (recipeSummaries.size === 0) return;
  mark("summariesIn");
  stopWatchingSummaries();
});

Object.assign(window, { seedRecipes, countRecipes });
