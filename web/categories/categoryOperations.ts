import { RequiredText, type DarvoInstance } from "../store";
import { asCategoryId, type AppSchema, type CategoryId } from "../data";

type CategoryStore = Pick<DarvoInstance<AppSchema>, "insert" | "update">;

/** Throws on a name that is not a valid text before anything is written. */
export const createCategory = (db: CategoryStore, name: string, parentId?: CategoryId): CategoryId => {
  const valid = RequiredText.fromUnknown(name);
  if (!valid.ok) throw new Error(`Invalid category name: ${valid.error.type}`);
  const created = db.insert("categories", { name: valid.value, parentId: parentId ?? null, sortOrder: null, color: null });
  if (!created.ok) throw new Error("Failed to create category");
  return asCategoryId(created.value.id);
};

/** Subcategories and recipe links stay; the tree shows orphans as roots. */
export const deleteCategory = (db: CategoryStore, id: CategoryId): void => {
  db.update("categories", { id, isDeleted: 1 });
};
