/** Writes of a recipe's ingredient lines and tags; the hooks bind them to `appDatabase`. */
import { parseRecipeTagId, RecipeId, type AppDatabase, type RecipeTagId } from "../../data";
import type { SerializedQuery } from "../../store";
import { RequiredText } from "../../store";
import { ingredientLineChanges, type StoredLine } from "./ingredientLines";

type RowStore = Pick<AppDatabase, "insert" | "update" | "createQuery">;

export const recipeIngredientRowsQuery = (db: Pick<AppDatabase, "createQuery">, recipeId: RecipeId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("ingredients")
      .select(["id", "item"])
      .where("recipeId", "=", recipeId)
      .where("item", "is not", null)
      .where("isDeleted", "is not", 1)
      .orderBy("createdAt"),
  );

// Lines are read back in creation order, and the store stamps a row's creation
// to the millisecond: rows written in one millisecond come back in id order.
// So each new line is written in a millisecond of its own.
const nextMillisecond = () => new Promise((resolve) => setTimeout(resolve, 2));

export const saveIngredientLinesTo = async (
  db: RowStore,
  recipeId: RecipeId,
  current: ReadonlyArray<StoredLine>,
  lines: ReadonlyArray<string>,
): Promise<void> => {
  const { deleteIds, insertItems } = ingredientLineChanges(current, lines);
  for (const id of deleteIds) db.update("ingredients", { id: id as never, isDeleted: 1 });
  for (const [index, item] of insertItems.entries()) {
    if (index > 0) await nextMillisecond();
    db.insert("ingredients", { recipeId, item });
  }
};

export const createRecipeTag = (db: RowStore, recipeId: string, tag: string): RecipeTagId => {
  if (!RecipeId.is(recipeId) || !RequiredText.is(tag)) throw new Error("Invalid recipe tag data");
  const created = db.insert("recipeTags", { recipeId, tag });
  if (!created.ok) throw new Error("Failed to create recipe tag");
  return created.value.id as RecipeTagId;
};

export const deleteRecipeTag = (db: RowStore, id: string): void => {
  db.update("recipeTags", { id: parseRecipeTagId(id), isDeleted: 1 });
};
