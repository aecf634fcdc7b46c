export * from "./aisles";
export { aggregateGroceryItems, groupByAisle, type AggregatedGroceryItem, type GroceryAisleGroups, type GroceryItemRow, type GroceryItemSource } from "./mergedView";
export { defaultGroceryListName, groceryLines, type GroceryItemChanges, type IngredientLine } from "./groceryOperations";
export { useIngredientMappings, useResolveAisle, useSaveIngredientMapping } from "./hooks/aisleHooks";
export * from "./hooks/groceryListHooks";
export * from "./hooks/groceryItemHooks";
export * from "./hooks/groceryListView";
export { GroceriesPage } from "./GroceriesPage";
export {
  AddRecipesToGroceryListDialog,
  AddToGroceryListDialog,
  type AddRecipesToGroceryListDialogProps,
  type AddToGroceryListDialogProps,
  type RecipeForGroceries,
} from "./components/AddToGroceryListDialog";
export { GroceryListChoice, type GroceryListChoiceProps } from "./components/GroceryListChoice";
