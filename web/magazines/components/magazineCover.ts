import type { RecipeSummary } from "../../data";

/** The first picture of the first recipe that has one. */
export const magazineCoverImage = (recipes: ReadonlyArray<RecipeSummary>): string | undefined =>
  recipes.find((recipe) => recipe.images.length > 0)?.images[0];
