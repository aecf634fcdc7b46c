import type { DarvoInstance, SerializedQuery } from "../store";
import type { AppSchema, CategoryId } from "../data";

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

export const recipeIdsInCategoryQuery = (db: QueryMaker, categoryId: CategoryId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("recipeCategories")
      .select("recipeId")
      .where("categoryId", "=", categoryId)
      .where("isDeleted", "is not", 1),
  );
