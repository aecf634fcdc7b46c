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

/** What a save of ingredient lines leaves. */
export interface SavedIngredientLines {
  /** The editor's lines with their rows: what it saves against next time. */
  readonly lines: EditorLine[];
  /**
   * The recipe's rows as they read back once this save is stored, for a save
   * made before then; null when it wrote nothing.
   */
  readonly rows: StoredLine[] | null;
}

/**
 * Stores what the editor changed since it opened with `start` (ingredientLines.ts),
 * against the recipe's live rows `current`, so that the list reads back in the
 * order shown. `onStored` runs once the store has taken the writes.
 */
export const saveIngredientLinesTo = (
  db: RowStore,
  recipeId: RecipeId,
  start: ReadonlyArray<EditorLine>,
  lines: ReadonlyArray<string>,
  current: ReadonlyArray<StoredLine>,
  onStored?: () => void,
): SavedIngredientLines => {
  const changes = ingredientLineChanges(start, lines, current);
  const options = onStored ? { onComplete: onStored } : {};
  let written = false;
  for (const id of changes.deleteIds) written = db.update("ingredients", { id: id as never, isDeleted: 1 }, options).ok || written;
  for (const { id, position } of changes.moves) written = db.update("ingredients", { id: id as never, position }, options).ok || written;
  const inserted = new Map<string, string>();
  for (const { item, position } of changes.inserts) {
    const insert = db.insert("ingredients", { recipeId, item, position }, options);
    if (insert.ok) inserted.set(item, insert.value.id);
    written = insert.ok || written;
  }
  const withId = ({ item, id = inserted.get(item) }: { item: string; id?: string }) => (id === undefined ? [] : [{ id, item }]);
  return {
    lines: changes.lines.flatMap(withId),
    rows: written ? changes.order.flatMap(withId).map((row, position) => ({ ...row, position })) : null,
  };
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
