import type { RecipeId } from "../data";

/** The recipes screen shows the recipe named in its address. */
export const recipeLink = (recipeId: RecipeId): string => `/recipes?recipeId=${encodeURIComponent(recipeId)}`;
