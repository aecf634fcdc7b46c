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
  type RecipeCategoryLink,
} from "./hooks";
export { distinctCategoryNames, findOrCreateCategories, linkRecipeToCategory, unlinkRecipeFromCategory } from "./categoryOperations";
