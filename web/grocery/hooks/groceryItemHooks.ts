import { useCallback } from "react";
import { appDatabase, type GroceryItemId, type GroceryListId } from "../../data";
import {
  addGroceryItem, deleteGroceryItems, setGroceryItemsChecked, updateGroceryItem, type GroceryItemChanges,
} from "../groceryOperations";
import { useResolveAisle } from "./aisleHooks";

export const useAddGroceryItem = (listId: GroceryListId) => {
  const resolveAisle = useResolveAisle();
  return useCallback(
    (item: string, quantity?: string, aisle?: string, recipeId?: string) =>
      addGroceryItem(appDatabase, resolveAisle, listId, item, quantity, aisle, recipeId),
    [listId, resolveAisle],
  );
};

export const useUpdateGroceryItem = () =>
  useCallback((itemId: GroceryItemId, changes: GroceryItemChanges) => updateGroceryItem(appDatabase, itemId, changes), []);

export const useSetGroceryItemsChecked = () =>
  useCallback((itemIds: ReadonlyArray<GroceryItemId>, ticked: boolean) => setGroceryItemsChecked(appDatabase, itemIds, ticked), []);

export const useDeleteGroceryItems = () =>
  useCallback((itemIds: ReadonlyArray<GroceryItemId>) => deleteGroceryItems(appDatabase, itemIds), []);
