/** Writing menus and their items; the texts of the errors are what callers see. */
import { RequiredText } from "../store";
import { asMenuId, asMenuItemId, type MenuId, type MenuItemId, type RecipeId } from "../data";
import type { PlanningStore } from "./planningStore";

/** The row a new menu is written as. */
export const menuRecord = (name: string, occasion?: string) => ({
  name,
  occasion: occasion ? occasion : null,
  date: null,
  servings: null,
  notes: null,
});

export const createMenu = (db: Pick<PlanningStore, "insert">, name: string, occasion?: string): MenuId => {
  RequiredText.orThrow(name);
  const created = db.insert("menus", menuRecord(name, occasion));
  if (!created.ok) throw new Error("Failed to create menu");
  return asMenuId(created.value.id);
};

export const deleteMenu = (db: Pick<PlanningStore, "update">, menuId: MenuId): void => {
  db.update("menus", { id: menuId, isDeleted: 1 });
};

/** `sortOrder` is the time of adding, so a course lists its recipes in the order added. */
export const addMenuItem = (
  db: Pick<PlanningStore, "insert">,
  menuId: MenuId,
  recipeId: RecipeId,
  course: string,
  now: () => number = Date.now,
): MenuItemId => {
  const created = db.insert("menuItems", {
    menuId,
    recipeId,
    course,
    servings: null,
    notes: null,
    sortOrder: String(now()),
  });
  if (!created.ok) throw new Error("Failed to add menu item");
  return asMenuItemId(created.value.id);
};

export const deleteMenuItem = (db: Pick<PlanningStore, "update">, itemId: MenuItemId): void => {
  db.update("menuItems", { id: itemId, isDeleted: 1 });
};
