import { useCallback, useMemo, useState } from "react";
import { useQueryRows } from "../../store/react";
import { appDatabase, textTooLong, type GroceryItemId, type GroceryListId } from "../../data";
import { groceryItemRowsQuery } from "../groceryQueries";
import { aggregateGroceryItems, groupByAisle, renamedItemText, type AggregatedGroceryItem, type GroceryItemRow } from "../mergedView";
import { useResolveAisle, useSaveIngredientMapping } from "./aisleHooks";
import { useAddGroceryItem, useDeleteGroceryItems, useSetGroceryItemsChecked, useUpdateGroceryItem } from "./groceryItemHooks";
import { useGroceryList } from "./groceryListHooks";

type StoredRow = Omit<GroceryItemRow, "isChecked"> & { isChecked: number };

const useAggregatedGroceryItems = (listId: GroceryListId): ReadonlyArray<AggregatedGroceryItem> => {
  const rows = useQueryRows(useMemo(() => groceryItemRowsQuery(appDatabase, listId), [listId]));
  const resolveAisle = useResolveAisle();
  return useMemo(() => {
    const items = (rows as unknown as StoredRow[]).map((row) => ({ ...row, isChecked: row.isChecked === 1 }));
    return aggregateGroceryItems(items, resolveAisle);
  }, [rows, resolveAisle]);
};

/** How an item is named in what is said about its length. */
export const groceryItemSubject = "An item";

const sourceIds = (item: AggregatedGroceryItem) => item.sources.map((source) => source.id as GroceryItemId);

/** Why a typed item was not added, said where it was typed. */
export const addItemProblem = (text: string, error: unknown): string =>
  (error instanceof Error && error.message === "Invalid grocery item" && textTooLong(groceryItemSubject, text)) ||
  "The item could not be added. Try again.";

/** What the grocery screens render: merged items under their aisles, and the actions on them. */
export const useGroceryListView = (listId: GroceryListId) => {
  const list = useGroceryList(listId);
  const mergedItems = useAggregatedGroceryItems(listId);
  const [newItem, setNewItemText] = useState("");
  const [addItemError, setAddItemError] = useState<string | undefined>(undefined);
  const [selectedAisle, setSelectedAisle] = useState<string | undefined>(undefined);
  const addItem = useAddGroceryItem(listId);
  const updateItem = useUpdateGroceryItem();
  const saveMapping = useSaveIngredientMapping();
  const setChecked = useSetGroceryItemsChecked();
  const deleteItems = useDeleteGroceryItems();

  const setNewItem = useCallback((text: string) => {
    setNewItemText(text);
    setAddItemError(undefined);
  }, []);

  // A refused item keeps its text in the field, with the reason beside it.
  const handleAddItem = useCallback(() => {
    const text = newItem.trim();
    if (!text) return;
    try {
      addItem(text, undefined, selectedAisle);
    } catch (error) {
      setAddItemError(addItemProblem(text, error));
      return;
    }
    setNewItem("");
  }, [addItem, newItem, selectedAisle, setNewItem]);

  const handleChangeItemAisle = useCallback((item: AggregatedGroceryItem, aisle: string) => {
    for (const id of sourceIds(item)) updateItem(id, { aisle });
    saveMapping(item.displayName, aisle);
  }, [saveMapping, updateItem]);

  const handleRenameItem = useCallback((item: AggregatedGroceryItem, name: string) => {
    for (const source of item.sources) updateItem(source.id as GroceryItemId, { item: renamedItemText(source, name) });
  }, [updateItem]);

  const toggleMergedItem = useCallback(
    (itemIds: ReadonlyArray<GroceryItemId>, ticked: boolean) => setChecked(itemIds, ticked), [setChecked]);
  const deleteMergedItem = useCallback((itemIds: ReadonlyArray<GroceryItemId>) => deleteItems(itemIds), [deleteItems]);

  const groups = useMemo(() => groupByAisle(mergedItems), [mergedItems]);
  return {
    list, mergedItems, newItem, setNewItem, addItemError, selectedAisle, setSelectedAisle,
    handleAddItem, handleChangeItemAisle, handleRenameItem, toggleMergedItem, deleteMergedItem, ...groups,
  };
};

export type GroceryListView = ReturnType<typeof useGroceryListView>;
export { sourceIds as mergedItemRowIds };
