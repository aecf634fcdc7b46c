import { useCallback, useMemo } from "react";
import { useQueryRows } from "../store";
import { appDatabase, asRecipeId, type CategoryId, type RecipeId } from "../data";
import { categoriesQuery, recipeIdsInCategoryQuery } from "./categoryQueries";
import { createCategory, deleteCategory } from "./categoryOperations";
import { buildCategoryTree, toCategory, type Category, type CategoryNode, type CategoryRow } from "./categoryTree";

export const useCategories = (): ReadonlyArray<Category> => {
  const rows = useQueryRows(useMemo(() => categoriesQuery(appDatabase), []));
  return useMemo(() => rows.map((row) => toCategory(row as unknown as CategoryRow)), [rows]);
};

export const useCategoryTree = (): ReadonlyArray<CategoryNode> => {
  const categories = useCategories();
  return useMemo(() => buildCategoryTree(categories), [categories]);
};

/** Nothing given asks for an id no link holds, so the hook's calls stay the same. */
export const useRecipeIdsInCategory = (categoryId: CategoryId | null | undefined): ReadonlyArray<RecipeId> => {
  const id = categoryId ?? ("" as CategoryId);
  const rows = useQueryRows(useMemo(() => recipeIdsInCategoryQuery(appDatabase, id), [id]));
  return useMemo(() => rows.map((row) => asRecipeId(row["recipeId"] as string)), [rows]);
};

export const useCreateCategory = () =>
  useCallback((name: string, parentId?: CategoryId) => createCategory(appDatabase, name, parentId), []);

export const useDeleteCategory = () => useCallback((id: CategoryId) => deleteCategory(appDatabase, id), []);
