import { useCallback, useMemo } from "react";
import { useQueryRows } from "../store/react";
import { appDatabase, asCategoryId, asRecipeId, type CategoryId, type RecipeCategoryId, type RecipeId } from "../data";
import { categoriesQuery, noCategoryId, recipeCategoryLinksQuery, recipeIdsInCategoryQuery } from "./categoryQueries";
import { createCategory, deleteCategory, linkRecipeToCategory, unlinkRecipeFromCategory } from "./categoryOperations";
import { buildCategoryTree, toCategory, type Category, type CategoryNode, type CategoryRow } from "./categoryTree";

export const useCategories = (): ReadonlyArray<Category> => {
  const rows = useQueryRows(useMemo(() => categoriesQuery(appDatabase), []));
  return useMemo(() => rows.map((row) => toCategory(row as unknown as CategoryRow)), [rows]);
};

export const useCategoryTree = (): ReadonlyArray<CategoryNode> => {
  const categories = useCategories();
  return useMemo(() => buildCategoryTree(categories), [categories]);
};

export const useRecipeIdsInCategory = (categoryId: CategoryId | null | undefined): ReadonlyArray<RecipeId> => {
  const id = categoryId ?? noCategoryId;
  const rows = useQueryRows(useMemo(() => recipeIdsInCategoryQuery(appDatabase, id), [id]));
  return useMemo(() => rows.map((row) => asRecipeId(row["recipeId"] as string)), [rows]);
};

export const useCreateCategory = () =>
  useCallback((name: string, parentId?: CategoryId) => createCategory(appDatabase, name, parentId), []);

export const useDeleteCategory = () => useCallback((id: CategoryId) => deleteCategory(appDatabase, id), []);

interface RecipeCategoryLink {
  readonly id: RecipeCategoryId;
  readonly categoryId: CategoryId;
}

/** The recipe's category links, live. */
export const useRecipeCategoryLinks = (recipeId: RecipeId): ReadonlyArray<RecipeCategoryLink> => {
  const rows = useQueryRows(useMemo(() => recipeCategoryLinksQuery(appDatabase, recipeId), [recipeId]));
  return useMemo(
    () => rows.map((row) => ({ id: row["id"] as RecipeCategoryId, categoryId: asCategoryId(row["categoryId"] as string) })),
    [rows],
  );
};

/** Puts the recipe in the category, or takes it out of every link it has to it. */
export const useToggleRecipeCategory = (recipeId: RecipeId, links: ReadonlyArray<RecipeCategoryLink>) =>
  useCallback(
    (categoryId: CategoryId) => {
      const held = links.filter((link) => link.categoryId === categoryId);
      if (held.length === 0) linkRecipeToCategory(appDatabase, recipeId, categoryId);
      else for (const link of held) unlinkRecipeFromCategory(appDatabase, link.id);
    },
    [recipeId, links],
  );
