import { useCallback, useEffect, useMemo } from "react";
import { type UpdateValues } from "../../store";
import { useQueryRows } from "../../store/react";
import { appDatabase, checkedUpdate, type AppSchema, type GroceryListId } from "../../data";
import {
  addRecipeIngredientsToList, clearGroceryItems, createGroceryList, deleteGroceryList, ensureDefaultGroceryList,
  type IngredientLine,
} from "../groceryOperations";
import { groceryListQuery, groceryListsQuery } from "../groceryQueries";
import { useResolveAisle } from "./aisleHooks";

export interface GroceryListSummary {
  readonly id: GroceryListId;
  readonly name: string;
  readonly notes: string | null;
  readonly createdAt: string;
}

interface GroceryListItem {
  readonly id: string;
  readonly item: string;
  readonly quantity?: string;
  readonly aisle?: string;
  readonly isChecked: boolean;
  readonly recipeId?: string;
}

interface GroceryListDetail {
  readonly id: GroceryListId;
  readonly name: string;
  readonly notes: string | null;
  readonly items: ReadonlyArray<GroceryListItem>;
}

/** Newest first. */
export const useGroceryLists = (): ReadonlyArray<GroceryListSummary> => {
  const rows = useQueryRows(useMemo(() => groceryListsQuery(appDatabase), []));
  return rows as unknown as ReadonlyArray<GroceryListSummary>;
};

/** Keeps one list in existence while the grocery screen is shown. */
export const useDefaultGroceryList = (): void => {
  const count = useGroceryLists().length;
  useEffect(() => {
    if (count === 0) void ensureDefaultGroceryList(appDatabase, navigator.locks);
  }, [count]);
};

type ItemRow = { id: string; item: string; quantity: string | null; aisle: string | null; isChecked: number; recipeId: string | null };

const toListItem = ({ id, item, quantity, aisle, isChecked, recipeId }: ItemRow): GroceryListItem => ({
  id,
  item,
  isChecked: isChecked === 1,
  ...(quantity === null ? {} : { quantity }),
  ...(aisle === null ? {} : { aisle }),
  ...(recipeId === null ? {} : { recipeId }),
});

export const useGroceryList = (listId: GroceryListId): GroceryListDetail => {
  const rows = useQueryRows(useMemo(() => groceryListQuery(appDatabase, listId), [listId]));
  const row = rows[0] as { id: GroceryListId; name: string; notes: string | null; items: ItemRow[] } | undefined;
  const detail = useMemo(() => row && { ...row, items: row.items.map(toListItem) }, [row]);
  if (!detail) throw new Error(`Grocery list not found: ${listId}`);
  return detail;
};

export const useCreateGroceryList = () =>
  useCallback((name: string, notes?: string) => createGroceryList(appDatabase, name, notes), []);

type ListChanges = Omit<UpdateValues<AppSchema, "groceryLists">, "id">;

export const useUpdateGroceryList = (listId: GroceryListId) =>
  useCallback(
    (changes: ListChanges) => checkedUpdate(appDatabase, "groceryLists", { ...changes, id: listId } as UpdateValues<AppSchema, "groceryLists">),
    [listId],
  );

export const useDeleteGroceryList = () => useCallback((listId: GroceryListId) => deleteGroceryList(appDatabase, listId), []);

export const useClearGroceryList = () =>
  useCallback((listId: GroceryListId) => clearGroceryItems(appDatabase, listId, false), []);

export const useClearCheckedItems = () =>
  useCallback((listId: GroceryListId) => clearGroceryItems(appDatabase, listId, true), []);

export const useAddRecipeIngredientsToList = () => {
  const resolveAisle = useResolveAisle();
  return useCallback(
    (listId: string, recipeId: string, recipeName: string, ingredients: ReadonlyArray<IngredientLine>) =>
      addRecipeIngredientsToList(appDatabase, resolveAisle, listId, recipeId, recipeName, ingredients),
    [resolveAisle],
  );
};
