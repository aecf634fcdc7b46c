import { RequiredText, type DarvoInstance } from "../store";
import { asCategoryId, type AppSchema, type CategoryId, type RecipeCategoryId, type RecipeId } from "../data";
import { categoriesQuery, categoryLinksQuery } from "./categoryQueries";

type CategoryStore = Pick<DarvoInstance<AppSchema>, "insert" | "update">;

/** Throws on a name that is not a valid text before anything is written. */
export const createCategory = (db: Pick<CategoryStore, "insert">, name: string, parentId?: CategoryId): CategoryId => {
  const valid = RequiredText.fromUnknown(name);
  if (!valid.ok) throw new Error(`Invalid category name: ${valid.error.type}`);
  const created = db.insert("categories", { name: valid.value, parentId: parentId ?? null, sortOrder: null, color: null });
  if (!created.ok) throw new Error("Failed to create category");
  return asCategoryId(created.value.id);
};

/**
 * The category's links to its recipes go with it, in the same write.
 * Subcategories stay, with their recipes: the tree shows them as roots.
 */
export const deleteCategory = async (
  db: CategoryStore & Pick<DarvoInstance<AppSchema>, "createQuery" | "loadQuery">,
  id: CategoryId,
): Promise<void> => {
  const links = await db.loadQuery(categoryLinksQuery(db, id));
  db.update("categories", { id, isDeleted: 1 });
  for (const link of links) db.update("recipeCategories", { id: link["id"] as RecipeCategoryId, isDeleted: 1 });
};

/** Puts a recipe in a category. */
export const linkRecipeToCategory = (db: Pick<CategoryStore, "insert">, recipeId: RecipeId, categoryId: CategoryId): void => {
  const linked = db.insert("recipeCategories", { recipeId, categoryId });
  if (!linked.ok) throw new Error("Failed to put the recipe in the category");
};

/** Takes a recipe out of a category: the link is soft-deleted, as every row is. */
export const unlinkRecipeFromCategory = (db: Pick<CategoryStore, "update">, linkId: RecipeCategoryId): void => {
  db.update("recipeCategories", { id: linkId, isDeleted: 1 });
};

/** Names as a cook means them: trimmed, and one of each whatever its case, the first spelling kept. */
export const distinctCategoryNames = (names: ReadonlyArray<string>): string[] => {
  const seen = new Map<string, string>();
  for (const name of names) {
    const trimmed = name.trim();
    if (trimmed !== "" && !seen.has(trimmed.toLowerCase())) seen.set(trimmed.toLowerCase(), trimmed);
  }
  return [...seen.values()];
};

/**
 * The categories of the given names, matched ignoring case; a name no live
 * category has becomes a new top-level category. The writes are made at once,
 * after the one read, so they join the caller's batch.
 */
export const findOrCreateCategories = async (
  db: Pick<DarvoInstance<AppSchema>, "insert" | "createQuery" | "loadQuery">,
  names: ReadonlyArray<string>,
): Promise<CategoryId[]> => {
  const wanted = distinctCategoryNames(names);
  if (wanted.length === 0) return [];
  const rows = await db.loadQuery(categoriesQuery(db));
  const known = new Map<string, CategoryId>();
  for (const row of rows) {
    const key = String(row["name"]).toLowerCase();
    if (!known.has(key)) known.set(key, asCategoryId(row["id"] as string));
  }
  return wanted.map((name) => known.get(name.toLowerCase()) ?? createCategory(db, name));
};
