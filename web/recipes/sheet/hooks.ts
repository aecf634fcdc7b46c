import { useCallback, useMemo, useRef } from "react";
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
  const query = useMemo(() => recipeIngredientRowsQuery(appDatabase, recipeId), [recipeId]);
  useQueryRows(query);
  // Until the store has taken a save, the next one (the cook typed on, or left) merges into
  // the rows that save leaves, not into rows that do not show it yet.
  const unstored = useRef<{ readonly rows: ReadonlyArray<StoredLine> } | null>(null);
  return useCallback(
    (start: ReadonlyArray<EditorLine>, lines: ReadonlyArray<string>) => {
      const current = unstored.current?.rows ?? (appDatabase.getQueryRows(query) as unknown as ReadonlyArray<StoredLine>);
      const mark: { rows: ReadonlyArray<StoredLine> } = { rows: [] };
      const saved = saveIngredientLinesTo(appDatabase, recipeId, start, lines, current, () => {
        if (unstored.current === mark) unstored.current = null;
      });
      if (saved.rows) {
        mark.rows = saved.rows;
        unstored.current = mark;
      }
      return saved.lines;
    },
    [recipeId, query],
  );
};

export const useCreateRecipeTag = () =>
  useCallback(
    (recipeId: string, tag: string, position?: number, shown?: ReadonlyArray<Placed>) =>
      createRecipeTag(appDatabase, recipeId, tag, position, shown),
    [],
  );

export const useDeleteRecipeTag = () => useCallback((id: string) => deleteRecipeTag(appDatabase, id), []);
