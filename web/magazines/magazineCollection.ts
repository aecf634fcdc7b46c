/** Saved magazines as the screens see them, and their writes. */
import { RequiredText, type DarvoInstance } from "../store";
import { asCollectionId, type AppSchema, type CollectionId, type CollectionItemId, type RecipeId } from "../data";
import { parseSmartCriteria, smartCriteriaJson, type SmartCriteria } from "./collections";

export interface MagazineCollection {
  readonly id: CollectionId;
  readonly name: string;
  readonly description?: string;
  readonly coverImageId?: string;
  readonly isSmart: boolean;
  readonly smartCriteria?: SmartCriteria;
}

export interface MagazineCollectionItem {
  readonly id: CollectionItemId;
  readonly collectionId: CollectionId;
  readonly recipeId: RecipeId;
  readonly notes?: string;
  readonly sortOrder?: number;
}

export interface CollectionRow {
  readonly id: string;
  readonly name: string;
  readonly description: string | null;
  readonly coverImageId: string | null;
  readonly isSmart: number | null;
  readonly smartCriteria: string | null;
}

export interface CollectionItemRow {
  readonly id: string;
  readonly collectionId: string;
  readonly recipeId: string;
  readonly notes: string | null;
  readonly sortOrder: string | null;
}

export const toMagazineCollection = (row: CollectionRow): MagazineCollection => {
  const criteria = parseSmartCriteria(row.smartCriteria);
  return {
    id: asCollectionId(row.id),
    name: row.name,
    ...(row.description == null ? {} : { description: row.description }),
    ...(row.coverImageId == null ? {} : { coverImageId: row.coverImageId }),
    isSmart: row.isSmart === 1,
    ...(criteria ? { smartCriteria: criteria } : {}),
  };
};

/** The whole number the order text starts with: '3' and '3.5' give 3. */
export const sortOrderNumber = (text: string | null): number | undefined => {
  const match = text ? /^\s*-?\d+/.exec(text) : null;
  return match ? Number(match[0]) : undefined;
};

export const toMagazineCollectionItem = (row: CollectionItemRow): MagazineCollectionItem => {
  const sortOrder = sortOrderNumber(row.sortOrder);
  return {
    id: row.id as CollectionItemId,
    collectionId: asCollectionId(row.collectionId),
    recipeId: row.recipeId as RecipeId,
    ...(row.notes == null ? {} : { notes: row.notes }),
    ...(sortOrder === undefined ? {} : { sortOrder }),
  };
};

type CollectionStore = Pick<DarvoInstance<AppSchema>, "insert" | "update">;

/** The new magazine's id, or null for a name that is no `RequiredText` or an insert the store refuses. */
/** The row a new smart magazine is written as. */
export const smartCollectionRecord = (name: string, criteria: SmartCriteria) =>
  ({ name, description: null, isSmart: 1, smartCriteria: smartCriteriaJson(criteria) }) as const;

export const createSmartCollection = (db: CollectionStore, name: string, criteria: SmartCriteria): CollectionId | null => {
  if (!RequiredText.from(name).ok) return null;
  const created = db.insert("collections", smartCollectionRecord(name, criteria));
  return created.ok ? asCollectionId(created.value.id) : null;
};

export const deleteCollection = (db: CollectionStore, collectionId: CollectionId): void => {
  db.update("collections", { id: collectionId, isDeleted: 1 });
};
