import { useCallback, useEffect, useMemo, useRef } from "react";
import { appDatabase, type Placed, type RecipeId } from "../../data";
import { useQueryRows } from "../../store/react";
import type { EditorLine, StoredLine } from "./ingredientLines";
import { createRecipeTag, deleteRecipeTag, recipeIngredientRowsQuery, saveIngredientLinesTo } from "./recipeRows";

/**
 * The operation that stores edited ingredient lines: given the lines the
 * editor opened with (or got back from its last save) and the lines it has
 * now, it writes what changed between them against the recipe's live rows
 * and gives the editor's lines with their rows, to save against next time.
 */
export const useSaveIngredientLines = (recipeId: RecipeId) => {
  const rows = useQueryRows(useMemo(() => recipeIngredientRowsQuery(appDatabase, recipeId), [recipeId]));
  // A save still pending when the sheet closes merges into the last rows seen.
  const current = useRef(rows as unknown as ReadonlyArray<StoredLine>);
  useEffect(() => {
    current.current = rows as unknown as ReadonlyArray<StoredLine>;
  }, [rows]);
  return useCallback(
    (start: ReadonlyArray<EditorLine>, lines: ReadonlyArray<string>) =>
      saveIngredientLinesTo(appDatabase, recipeId, start, lines, current.current),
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
