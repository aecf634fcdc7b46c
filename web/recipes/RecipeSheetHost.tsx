import type { RecipeId } from "../data";

/**
 * Where the recipe sheet for the `recipeId` query parameter is shown, given
 * the library's ids to step through. Draws nothing until the sheet is built.
 */
export function RecipeSheetHost(_: { readonly recipeId: RecipeId; readonly recipeIds: ReadonlyArray<RecipeId> }) {
  return null;
}
