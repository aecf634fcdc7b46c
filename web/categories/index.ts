export type { Category, CategoryNode } from "./categoryTree";
export { buildCategoryTree } from "./categoryTree";
export { useCategories, useCategoryTree, useCreateCategory, useDeleteCategory, useRecipeIdsInCategory } from "./hooks";
