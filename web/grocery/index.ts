export * from "./aisles";
export { aggregateGroceryItems, type GroceryItemRow } from "./mergedView";
export * from "./hooks/groceryListHooks";
export * from "./hooks/groceryItemHooks";
export * from "./hooks/groceryListView";
export { GroceriesPage } from "./GroceriesPage";
export { AddRecipesToGroceryListDialog, AddToGroceryListDialog } from "./components/AddToGroceryListDialog";
