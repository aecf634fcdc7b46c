import { useCallback, useEffect, useMemo, useRef } from "react";
import { appDatabase, type Placed, type RecipeId } from "../../data";
import { useQueryRows } from "../../store/react";
import type { StoredLine } from "./ingredientLines";
import { createRecipeTag, deleteRecipeTag, recipeIngredientRowsQuery, saveIngredientLinesTo } from "./recipeRows";

/** The operation that stores edited ingredient lines against the recipe's live rows. */
export const useSaveIngredientLines = (recipeId: RecipeId) => {
  const rows = useQueryRows(useMemo(() => recipeIngredientRowsQuery(appDatabase, recipeId), [recipeId]));
  // A save still pending when the sheet closes diffs against the last rows seen.
  const current = useRef(rows as unknown as ReadonlyArray<StoredLine>);
  useEffect(() => {
    current.current = rows as unknown as ReadonlyArray<StoredLine>;
  }, [rows]);
  return useCallback(
    (lines: ReadonlyArray<string>) => saveIngredientLinesTo(appDatabase, recipeId, current.current, lines),
    [recipeId],
  );
};

export const useCreateRecipeTag = () =>
  useCallback(
    (recipeId: string, tag: string, position?: number, shown?: ReadonlyArray<Placed>) =>
      createRecipeTag(appDatabase, recipeId, tag, position, shown),
    [],
  );

export const useDeleteRecipeTag = () => useCallback((id: string) => deleteRecipeTag(appDatabase, id), []);
