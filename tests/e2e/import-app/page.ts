// The application itself, plus a harness through which tests read back what an
// import stored (no screen shows a recipe's method, tags and pictures together yet).
import { extendHarness } from "../appTestPage";
import { allRecipeSummaries, appDatabase, recipeDetailQuery, toRecipeDetail, type RecipeId } from "../../../web/data";

export interface StoredRecipe {
  readonly title: string;
  readonly rating: number;
  readonly method: string;
  readonly url: string | null;
  readonly ingredients: string[];
  readonly tags: string[];
  /** The first characters of each picture's data address, and its length. */
  readonly images: { readonly head: string; readonly length: number; readonly sortOrder: number | null }[];
}

const storedRecipes = async (): Promise<StoredRecipe[]> => {
  const details = await Promise.all(
    allRecipeSummaries().map(async (summary) =>
      toRecipeDetail((await appDatabase.loadQuery(recipeDetailQuery(appDatabase, summary.id as RecipeId)))[0]),
    ),
  );
  return details
    .flatMap((detail) => (detail ? [detail] : []))
    .map((detail) => ({
      title: detail.title,
      rating: detail.rating,
      method: detail.method,
      url: detail.url,
      ingredients: detail.ingredients.map((line) => line.item),
      tags: detail.tags.map((tag) => tag.tag),
      images: detail.images.map((image) => ({ head: image.image.slice(0, 23), length: image.image.length, sortOrder: image.sortOrder })),
    }))
    .sort((a, b) => a.title.localeCompare(b.title));
};

extendHarness({
  storedRecipes,
  recipeCount: () => allRecipeSummaries().length,
});
