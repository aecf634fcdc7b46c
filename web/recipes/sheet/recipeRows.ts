/** Writes of a recipe's ingredient lines and tags; the hooks bind them to `appDatabase`. */
import { lineOrder, misplacedRows, parseRecipeTagId, RecipeId, type AppDatabase, type Placed, type RecipeTagId } from "../../data";
import type { SerializedQuery } from "../../store";
import { RequiredText } from "../../store";
import { ingredientLineChanges, type EditorLine, type StoredLine } from "./ingredientLines";

type RowStore = Pick<AppDatabase, "insert" | "update" | "createQuery">;

export const recipeIngredientRowsQuery = (db: Pick<AppDatabase, "createQuery">, recipeId: RecipeId): SerializedQuery =>
  db.createQuery((q) =>
    lineOrder("ingredients").reduce(
      (query, term) => query.orderBy(term),
      q
        .selectFrom("ingredients")
        .select(["ingredients.id", "ingredients.item", "ingredients.position"])
        .where("ingredients.recipeId", "=", recipeId)
        .where("ingredients.item", "is not", null)
        .where("ingredients.isDeleted", "is not", 1),
    ),
  );

/**
 * Stores what the editor changed since it opened with `start` (ingredientLines.ts),
 * against the recipe's live rows `current`, so that the list reads back in the
 * order shown. Gives the editor's lines with their rows, its `start` for the
 * next save.
 */
export const saveIngredientLinesTo = (
  db: RowStore,
  recipeId: RecipeId,
  start: ReadonlyArray<EditorLine>,
  lines: ReadonlyArray<string>,
  current: ReadonlyArray<StoredLine>,
): EditorLine[] => {
  const changes = ingredientLineChanges(start, lines, current);
  for (const id of changes.deleteIds) db.update("ingredients", { id: id as never, isDeleted: 1 });
  for (const { id, position } of changes.moves) db.update("ingredients", { id: id as never, position });
  const inserted = new Map<string, string>();
  for (const { item, position } of changes.inserts) {
    const written = db.insert("ingredients", { recipeId, item, position });
    if (written.ok) inserted.set(item, written.value.id);
  }
  return changes.lines.flatMap(({ item, id = inserted.get(item) }) => (id === undefined ? [] : [{ id, item }]));
};

/**
 * Adds a tag after `shown`, the recipe's tags in the order shown, and puts
 * those at their places too (recipeLines.ts). `position` places it further
 * on, after tags written just before that are not back yet.
 */
export const createRecipeTag = (
  db: RowStore,
  recipeId: string,
  tag: string,
  position = 0,
  shown: ReadonlyArray<Placed> = [],
): RecipeTagId => {
  if (!RecipeId.is(recipeId) || !RequiredText.is(tag)) throw new Error("Invalid recipe tag data");
  const created = db.insert("recipeTags", { recipeId, tag, position: Math.max(position, shown.length) });
  if (!created.ok) throw new Error("Failed to create recipe tag");
  for (const row of misplacedRows(shown)) db.update("recipeTags", { id: parseRecipeTagId(row.id), position: row.position });
  return created.value.id as RecipeTagId;
};

export const deleteRecipeTag = (db: RowStore, id: string): void => {
  db.update("recipeTags", { id: parseRecipeTagId(id), isDeleted: 1 });
};
