/** The menu queries; every one skips soft-deleted menus, items, recipes and pictures. */
import type { SerializedQuery } from "../store";
import type { MenuId } from "../data";
import { liveIngredientLines } from "./plannedRecipes";
import type { QueryMaker } from "./planningStore";

/** Newest first, each with the count of its live items. */
export const menusQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("menus")
      .select(["menus.id", "menus.name", "menus.occasion"])
      .select((eb) => [
        eb
          .selectFrom("menuItems")
          .select((count) => count.fn.countAll<number>().as("count"))
          .whereRef("menuItems.menuId", "=", "menus.id")
          .where("menuItems.isDeleted", "is not", 1)
          .as("itemCount"),
      ])
      .where("menus.isDeleted", "is not", 1)
      .orderBy("menus.createdAt", "desc"),
  );

/** The menu's entries in the order they were added, each with one live picture of its recipe. */
export const menuItemsQuery = (db: QueryMaker, menuId: MenuId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("menuItems")
      .innerJoin("recipes", "recipes.id", "menuItems.recipeId")
      .select(["menuItems.id", "menuItems.recipeId", "menuItems.course", "recipes.title as recipeTitle"])
      .select((eb) => [
        eb
          .selectFrom("images")
          .select("images.image")
          .where("images.relation", "=", "recipes")
          .whereRef("images.relationId", "=", "recipes.id")
          .where("images.isDeleted", "is not", 1)
          .limit(1)
          .as("recipeImage"),
      ])
      .where("menuItems.menuId", "=", menuId)
      .where("menuItems.isDeleted", "is not", 1)
      .where("recipes.isDeleted", "is not", 1)
      .orderBy("menuItems.sortOrder"),
  );

export const menuRecipesQuery = (db: QueryMaker, menuId: MenuId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("menuItems")
      .innerJoin("recipes", "recipes.id", "menuItems.recipeId")
      .select(["recipes.id", "recipes.title"])
      .select((eb) => [liveIngredientLines(eb).as("ingredients")])
      .where("menuItems.menuId", "=", menuId)
      .where("menuItems.isDeleted", "is not", 1)
      .where("recipes.isDeleted", "is not", 1),
  );
