import type { AppDatabase, RecipeId } from "../data";
import type { SerializedQuery } from "../store";
import { largeImageLimit } from "./pictureSize";

type QueryMaker = Pick<AppDatabase, "createQuery">;

/** A recipe's live pictures in picture order: by sort order (none first), then by creation. */
export const recipeImagesQuery = (db: QueryMaker, recipeId: RecipeId): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("images")
      .select(["id", "image", "sortOrder"])
      .where("relation", "=", "recipes")
      .where("relationId", "=", recipeId)
      .where("image", "is not", null)
      .where("isDeleted", "is not", 1)
      .orderBy("sortOrder")
      .orderBy("createdAt"),
  );

/** Live pictures of any relation whose data address is over the large-picture limit. */
export const largeImagesQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("images")
      .select(["id", "image"])
      .where("image", "is not", null)
      .where("isDeleted", "is not", 1)
      .where((eb) => eb(eb.fn("length", ["image"]), ">", largeImageLimit)),
  );
