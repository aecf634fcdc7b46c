/** The saved magazines' queries; every one skips soft-deleted rows. */
import type { DarvoInstance, SerializedQuery } from "../store";
import type { AppSchema, CollectionId } from "../data";

type QueryMaker = Pick<DarvoInstance<AppSchema>, "createQuery">;

const collectionColumns = ["id", "name", "description", "coverImageId", "isSmart", "smartCriteria"] as const;

/** Newest first. */
export const collectionsQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("collections").select([...collectionColumns]).where("isDeleted", "is not", 1).orderBy("createdAt", "desc"),
  );

export const collectionQuery = (db: QueryMaker, collectionId: CollectionId): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("collections").select([...collectionColumns]).where("id", "=", collectionId).where("isDeleted", "is not", 1),
  );

/** A collection's items whose recipe is still there, by their order text. */
export const collectionItemsQuery = (db: QueryMaker, collectionId: CollectionId): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("collectionItems")
      .innerJoin("recipes", "recipes.id", "collectionItems.recipeId")
      .select([
        "collectionItems.id", "collectionItems.collectionId", "collectionItems.recipeId", "collectionItems.notes",
        "collectionItems.sortOrder",
      ])
      .where("collectionItems.collectionId", "=", collectionId)
      .where("collectionItems.isDeleted", "is not", 1)
      .where("recipes.isDeleted", "is not", 1)
      .orderBy("collectionItems.sortOrder"),
  );
