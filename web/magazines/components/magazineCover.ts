import { usePicture, type RecipeSummary } from "../../data";

/** The first picture of the first recipe that has one. */
export const useMagazineCoverImage = (recipes: ReadonlyArray<RecipeSummary>): string | undefined =>
  usePicture(recipes.find((recipe) => recipe.pictureIds.length > 0)?.pictureIds[0]);
