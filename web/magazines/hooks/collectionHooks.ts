/** The saved magazines, live from the store. */
import { useCallback, useMemo } from "react";
import { useQueryRows } from "../../store/react";
import { appDatabase, type CollectionId, type RecipeId } from "../../data";
import { collectionItemsQuery, collectionQuery, collectionsQuery } from "../collectionQueries";
import {
  createSmartCollection, deleteCollection, toMagazineCollection, toMagazineCollectionItem,
  type CollectionItemRow, type CollectionRow, type MagazineCollection, type MagazineCollectionItem,
} from "../magazineCollection";
import type { SmartCriteria } from "../collections";

/** Newest first. */
export const useCollections = (): ReadonlyArray<MagazineCollection> => {
  const rows = useQueryRows(useMemo(() => collectionsQuery(appDatabase), []));
  return useMemo(() => (rows as unknown as CollectionRow[]).map(toMagazineCollection), [rows]);
};

interface CollectionWithItems {
  readonly collection: MagazineCollection | null;
  readonly items: ReadonlyArray<MagazineCollectionItem>;
  readonly recipeIds: ReadonlyArray<RecipeId>;
}

export const useCollection = (collectionId: CollectionId): CollectionWithItems => {
  const rows = useQueryRows(useMemo(() => collectionQuery(appDatabase, collectionId), [collectionId]));
  const itemRows = useQueryRows(useMemo(() => collectionItemsQuery(appDatabase, collectionId), [collectionId]));
  return useMemo(() => {
    const row = rows[0] as unknown as CollectionRow | undefined;
    const items = (itemRows as unknown as CollectionItemRow[]).map(toMagazineCollectionItem);
    return {
      collection: row ? toMagazineCollection(row) : null,
      items,
      recipeIds: items.map((item) => item.recipeId),
    };
  }, [rows, itemRows]);
};

/** Gives null rather than throwing when the name or the store refuses. */
export const useCreateSmartCollection = () =>
  useCallback((name: string, criteria: SmartCriteria) => createSmartCollection(appDatabase, name, criteria), []);

/** The recipes stay; only the magazine goes. */
export const useDeleteCollection = (collectionId: CollectionId | null) =>
  useCallback(() => {
    if (collectionId) deleteCollection(appDatabase, collectionId);
  }, [collectionId]);
