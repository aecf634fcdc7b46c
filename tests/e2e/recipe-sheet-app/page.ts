// The application itself, plus a harness through which the test stores a
// recipe as it could arrive from another device or an import, and reads the
// stored pictures back.
import { extendHarness } from "../appTestPage";
import { appDatabase, asRecipeId, recipeDetailQuery, toRecipeDetail } from "../../../web/data";

extendHarness({
  createRecipe: (title: string, method: string) =>
    new Promise<string>((resolve, reject) => {
      const created = appDatabase.insert("recipes", { title, method, rating: 0 }, { onComplete: () => resolve(created.ok ? created.value.id : "") });
      if (!created.ok) reject(new Error("insert failed"));
    }),
  detail: async (id: string) => toRecipeDetail((await appDatabase.loadQuery(recipeDetailQuery(appDatabase, asRecipeId(id))))[0]),
});
