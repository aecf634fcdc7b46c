/** The menu data hooks; they all work on `appDatabase`. */
import { useCallback, useMemo } from "react";
import { useQueryRows } from "../../store/react";
import { appDatabase, type MenuId, type MenuItemId, type RecipeId } from "../../data";
import { toMenuItemsByCourse, toMenuSummary, type MenuItemsByCourse, type MenuSummary } from "../menuEntries";
import { addMenuItem, createMenu, deleteMenu, deleteMenuItem } from "../menuOperations";
import { menuItemsQuery, menuRecipesQuery, menusQuery } from "../menuQueries";
import { toPlannedRecipe, type PlannedRecipe } from "../plannedRecipes";

export const useMenus = (): ReadonlyArray<MenuSummary> => {
  const rows = useQueryRows(useMemo(() => menusQuery(appDatabase), []));
  return useMemo(() => rows.map(toMenuSummary), [rows]);
};

export const useMenuItems = (menuId: MenuId): MenuItemsByCourse => {
  const rows = useQueryRows(useMemo(() => menuItemsQuery(appDatabase, menuId), [menuId]));
  return useMemo(() => toMenuItemsByCourse(rows), [rows]);
};

export const useCreateMenu = () =>
  useCallback((name: string, occasion?: string) => createMenu(appDatabase, name, occasion), []);

export const useDeleteMenu = (menuId: MenuId) => useCallback(() => deleteMenu(appDatabase, menuId), [menuId]);

export const useAddMenuItem = () =>
  useCallback(
    (menuId: MenuId, recipeId: RecipeId, course: string) => addMenuItem(appDatabase, menuId, recipeId, course),
    [],
  );

export const useDeleteMenuItem = () => useCallback((itemId: MenuItemId) => deleteMenuItem(appDatabase, itemId), []);

export const useMenuRecipesWithIngredients = (menuId: MenuId): ReadonlyArray<PlannedRecipe> => {
  const rows = useQueryRows(useMemo(() => menuRecipesQuery(appDatabase, menuId), [menuId]));
  return useMemo(() => rows.map(toPlannedRecipe), [rows]);
};
