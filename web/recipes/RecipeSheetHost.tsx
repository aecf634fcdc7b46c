import type { RecipeId } from "../data";
import { RecipeSheet } from "./sheet/RecipeSheet";

/** The recipe sheet for the `recipeId` query parameter; a new id gets a sheet of its own. */
export function RecipeSheetHost({ recipeId, recipeIds }: { readonly recipeId: RecipeId; readonly recipeIds: ReadonlyArray<RecipeId> }) {
  return <RecipeSheet key={recipeId} recipeId={recipeId} allRecipes={recipeIds} />;
}
