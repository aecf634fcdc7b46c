/**
 * Creating, changing and deleting recipes. Deleting is soft and reaches the
 * recipe's entries in meal plans, menus and collections; its lines, tags,
 * pictures, category links and grocery items stay as they are.
 */
import type { DarvoInstance, UpdateValues, WriteResult } from "../store";
import { checkedUpdate } from "./checkedUpdate";
import { recipeEntriesQuery } from "./recipeQueries";
import { asRecipeId, type AppSchema, type RecipeId } from "./schema";

type RecipeStore = Pick<DarvoInstance<AppSchema>, "insert" | "update" | "createQuery" | "loadQuery">;

export type RecipeChanges = Omit<UpdateValues<AppSchema, "recipes">, "id">;

export const createRecipe = (db: RecipeStore): RecipeId => {
  const created = db.insert("recipes", { title: "New Recipe", method: "", rating: 0 });
  if (!created.ok) throw new Error("Failed to create recipe");
  return asRecipeId(created.value.id);
};

/** An invalid change (an emptied title, a text over its limit) is not sent; the result says why. */
export const updateRecipe = (db: RecipeStore, id: RecipeId, changes: RecipeChanges): WriteResult =>
  checkedUpdate(db, "recipes", { ...changes, id } as UpdateValues<AppSchema, "recipes">);

const entryTables = ["mealPlanItems", "menuItems", "collectionItems"] as const;

/** Puts back what a delete took away: the recipe and exactly the entries that went with it. */
type UndoDelete = () => void;

export const deleteRecipe = async (db: RecipeStore, id: RecipeId): Promise<UndoDelete> => {
  db.update("recipes", { id, isDeleted: 1 });
  const removed: Array<{ readonly table: (typeof entryTables)[number]; readonly id: string }> = [];
  for (const table of entryTables) {
    const entries = await db.loadQuery(recipeEntriesQuery(db, table, id));
    for (const entry of entries) {
      db.update(table, { id: entry["id"] as never, isDeleted: 1 });
      removed.push({ table, id: entry["id"] as string });
    }
  }
  return () => {
    db.update("recipes", { id, isDeleted: 0 });
    for (const entry of removed) db.update(entry.table, { id: entry.id as never, isDeleted: 0 });
  };
};
