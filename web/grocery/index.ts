export * from "./aisles";
export { aggregateGroceryItems, groupByAisle, type AggregatedGroceryItem, type GroceryAisleGroups, type GroceryItemRow, type GroceryItemSource } from "./mergedView";
export { defaultGroceryListName, type GroceryItemChanges, type IngredientLine } from "./groceryOperations";
export { useIngredientMappings, useResolveAisle, useSaveIngredientMapping } from "./hooks/aisleHooks";
export * from "./hooks/groceryListHooks";
export * from "./hooks/groceryItemHooks";
export * from "./hooks/groceryListView";
export { GroceriesPage } from "./GroceriesPage";
export { AddToGroceryListDialog, type AddToGroceryListDialogProps } from "./components/AddToGroceryListDialog";
