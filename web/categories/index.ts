export type { Category, CategoryNode } from "./categoryTree";
export { buildCategoryTree } from "./categoryTree";
export {
  useCategories,
  useCategoryTree,
  useCreateCategory,
  useDeleteCategory,
  useRecipeCategoryLinks,
  useRecipeIdsInCategory,
  useToggleRecipeCategory,
} from "./hooks";
export { findOrCreateCategories, linkRecipeToCategory } from "./categoryOperations";
