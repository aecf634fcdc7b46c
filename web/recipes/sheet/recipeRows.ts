/** Writes of a recipe's ingredient lines and tags; the hooks bind them to `appDatabase`. */
import { insertIngredientLines, nextPosition, parseRecipeTagId, RecipeId, type AppDatabase, type RecipeTagId } from "../../data";
import type { SerializedQuery } from "../../store";
import { RequiredText } from "../../store";
import { ingredientLineChanges, type StoredLine } from "./ingredientLines";

type RowStore = Pick<AppDatabase, "insert" | "update" | "createQuery">;

export const recipeIngredientRowsQuery = (db: Pick<AppDatabase, "createQuery">, recipeId: RecipeId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("ingredients")
      .select(["id", "item", "position"])
      .where("recipeId", "=", recipeId)
      .where("item", "is not", null)
      .where("isDeleted", "is not", 1)
      .orderBy("createdAt")
      .orderBy("position")
      .orderBy("id"),
  );

/** New and changed lines go after the recipe's other lines, in the order typed. */
export const saveIngredientLinesTo = (
  db: RowStore,
  recipeId: RecipeId,
  current: ReadonlyArray<StoredLine>,
  lines: ReadonlyArray<string>,
): void => {
  const { deleteIds, insertItems } = ingredientLineChanges(current, lines);
  for (const id of deleteIds) db.update("ingredients", { id: id as never, isDeleted: 1 });
  insertIngredientLines(db, recipeId, insertItems, nextPosition(current));
};

/** `position`: after the recipe's other tags (recipeLines.ts). */
export const createRecipeTag = (db: RowStore, recipeId: string, tag: string, position = 0): RecipeTagId => {
  if (!RecipeId.is(recipeId) || !RequiredText.is(tag)) throw new Error("Invalid recipe tag data");
  const created = db.insert("recipeTags", { recipeId, tag, position });
  if (!created.ok) throw new Error("Failed to create recipe tag");
  return created.value.id as RecipeTagId;
};

export const deleteRecipeTag = (db: RowStore, id: string): void => {
  db.update("recipeTags", { id: parseRecipeTagId(id), isDeleted: 1 });
};
