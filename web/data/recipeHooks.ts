/** The recipe data hooks the screens use; they all work on `appDatabase`. */
import { useCallback, useMemo } from "react";
import { useQueryRows } from "../store";
import { appDatabase } from "./appDatabase";
import { toRecipeDetail, type RecipeDetail } from "./recipeDetail";
import { createRecipe, deleteRecipe, updateRecipe, type RecipeChanges } from "./recipeOperations";
import { recipeDetailQuery, recipeIdsQuery } from "./recipeQueries";
import { asRecipeId, type RecipeId } from "./schema";

/** The live recipe, or null when it does not exist, has no title or is deleted. */
export const useRecipe = (id: RecipeId): RecipeDetail | null => {
  const rows = useQueryRows(useMemo(() => recipeDetailQuery(appDatabase, id), [id]));
  const row = rows[0];
  return useMemo(() => toRecipeDetail(row), [row]);
};

export const useRecipeIds = (): ReadonlyArray<RecipeId> => {
  const rows = useQueryRows(useMemo(() => recipeIdsQuery(appDatabase), []));
  return useMemo(() => rows.map((row) => asRecipeId(row["id"] as string)), [rows]);
};

export const useUpdateRecipe = (id: RecipeId) =>
  useCallback((changes: RecipeChanges) => updateRecipe(appDatabase, id, changes), [id]);

export const useCreateRecipe = () => useCallback(() => createRecipe(appDatabase), []);

export const useDeleteRecipe = (id: RecipeId) => useCallback(() => deleteRecipe(appDatabase, id), [id]);
