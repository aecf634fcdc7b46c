import type { DarvoInstance, SerializedQuery } from "../store";
import type { AppSchema, CategoryId, RecipeId } from "../data";

type QueryMaker = Pick<DarvoInstance<AppSchema>, "createQuery">;

/** Live categories by `sortOrder` (none first), then by name, as SQLite compares texts. */
export const categoriesQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("categories")
      .select(["id", "name", "parentId", "sortOrder", "color"])
      .where("isDeleted", "is not", 1)
      .orderBy("sortOrder")
      .orderBy("name"),
  );

/** Asked for when no category is chosen: no link holds it, so the hooks' calls stay the same. */
export const noCategoryId = "" as CategoryId;

export const recipeIdsInCategoryQuery = (db: QueryMaker, categoryId: CategoryId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("recipeCategories")
      .select("recipeId")
      .where("categoryId", "=", categoryId)
      .where("isDeleted", "is not", 1),
  );

/** The live links of a category to its recipes. */
export const categoryLinksQuery = (db: QueryMaker, categoryId: CategoryId): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("recipeCategories").select("id").where("categoryId", "=", categoryId).where("isDeleted", "is not", 1),
  );

/** A recipe's live category links, oldest first. */
export const recipeCategoryLinksQuery = (db: QueryMaker, recipeId: RecipeId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("recipeCategories")
      .select(["id", "categoryId"])
      .where("recipeId", "=", recipeId)
      .where("isDeleted", "is not", 1)
      .orderBy("createdAt"),
  );
