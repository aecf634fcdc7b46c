/** The grocery queries; every one skips soft-deleted rows. */
import { jsonArrayFrom, type DarvoInstance, type SerializedQuery } from "../store";
import type { AppSchema, GroceryListId } from "../data";

type QueryMaker = Pick<DarvoInstance<AppSchema>, "createQuery">;

export const groceryListsQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("groceryLists")
      .select(["id", "name", "notes", "createdAt"])
      .where("isDeleted", "is not", 1)
      .orderBy("createdAt", "desc"),
  );

/** One list with its items by aisle, then item text (character codes). */
export const groceryListQuery = (db: QueryMaker, listId: GroceryListId): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("groceryLists")
      .select(["groceryLists.id", "groceryLists.name", "groceryLists.notes"])
      .select((eb) => [
        jsonArrayFrom(
          eb.selectFrom("groceryItems")
            .select([
              "groceryItems.id", "groceryItems.item", "groceryItems.quantity", "groceryItems.aisle",
              "groceryItems.isChecked", "groceryItems.recipeId",
            ])
            .whereRef("groceryItems.groceryListId", "=", "groceryLists.id")
            .where("groceryItems.isDeleted", "is not", 1)
            .orderBy("groceryItems.aisle")
            .orderBy("groceryItems.item"),
        ).as("items"),
      ])
      .where("groceryLists.id", "=", listId)
      .where("groceryLists.isDeleted", "is not", 1),
  );

/** The rows the merged view is made of, in the order that decides grouping. */
export const groceryItemRowsQuery = (db: QueryMaker, listId: GroceryListId): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("groceryItems")
      .select(["id", "item", "normalizedItem", "quantity", "unit", "amount", "aisle", "isChecked", "recipeId", "recipeName"])
      .where("groceryListId", "=", listId)
      .where("isDeleted", "is not", 1)
      .orderBy("aisle")
      .orderBy("item"),
  );

export const groceryItemIdsQuery = (db: QueryMaker, listId: GroceryListId, checkedOnly: boolean): SerializedQuery =>
  db.createQuery((q) => {
    const items = q.selectFrom("groceryItems").select("id").where("groceryListId", "=", listId).where("isDeleted", "is not", 1);
    return checkedOnly ? items.where("isChecked", "=", 1) : items;
  });

export const ingredientMappingsQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("ingredientMappings")
      .select(["id", "normalizedName", "displayName", "aisle"])
      .where("isDeleted", "is not", 1),
  );

export const groceryListIdsQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) => q.selectFrom("groceryLists").select("id").where("isDeleted", "is not", 1));
