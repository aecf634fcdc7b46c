/**
 * The recipe queries of the data hooks and the search feed. Every listing
 * skips soft-deleted rows; a recipe without a title is not listed either.
 */
import { sql, type ExpressionBuilder } from "kysely";
import { jsonArrayFrom, type DarvoInstance, type QueryBuilder, type QueryTables, type SerializedQuery } from "../store";
import { lineOrder } from "./recipeLines";
import type { AppSchema, ImageId, RecipeId } from "./schema";

type QueryMaker = Pick<DarvoInstance<AppSchema>, "createQuery">;
type Builder = QueryBuilder<AppSchema>;
/** Sub-selects see the outer recipe row. */
type InRecipe = ExpressionBuilder<QueryTables<AppSchema>, "recipes">;

/** Live pictures of the recipe, by `sortOrder` (none first), then by creation; each caller says which are empty. */
const recipeImages = (q: InRecipe) =>
  q
    .selectFrom("images")
    .where("images.relation", "=", "recipes")
    .whereRef("images.relationId", "=", "recipes.id")
    .where("images.isDeleted", "is not", 1)
    .orderBy("images.sortOrder")
    .orderBy("images.createdAt");

/** The recipe's live lines that have text, in the cook's order (recipeLines.ts); for a sub-select of a recipe row. */
export const recipeIngredients = (q: InRecipe) =>
  lineOrder("ingredients").reduce(
    (query, term) => query.orderBy(term),
    q
      .selectFrom("ingredients")
      .select(["ingredients.item", "ingredients.id"])
      .whereRef("ingredients.recipeId", "=", "recipes.id")
      .where("ingredients.item", "is not", null)
      .where("ingredients.isDeleted", "is not", 1),
  );

const recipeTags = (q: InRecipe) =>
  lineOrder("recipeTags").reduce(
    (query, term) => query.orderBy(term),
    q
      .selectFrom("recipeTags")
      .select(["recipeTags.tag", "recipeTags.id"])
      .whereRef("recipeTags.recipeId", "=", "recipes.id")
      .where("recipeTags.tag", "is not", null)
      .where("recipeTags.isDeleted", "is not", 1),
  );

const liveRecipes = (q: Builder) =>
  q.selectFrom("recipes").where("recipes.title", "is not", null).where("recipes.isDeleted", "is not", 1);

/** One recipe with its pictures, lines and tags; the same id gives the same query. */
export const recipeDetailQuery = (db: QueryMaker, id: RecipeId): SerializedQuery =>
  db.createQuery((q) =>
    liveRecipes(q)
      .selectAll("recipes")
      .select((eb) => [
        jsonArrayFrom(recipeImages(eb).where("images.image", "is not", null).select(["images.image", "images.id", "images.sortOrder"])).as("images"),
        jsonArrayFrom(recipeIngredients(eb).select("ingredients.position")).as("ingredients"),
        jsonArrayFrom(recipeTags(eb).select("recipeTags.position")).as("tags"),
      ])
      .where("recipes.id", "=", id)
      .limit(1),
  );

/** Ids of every live recipe by title, in SQLite's text order (capitals first). */
export const recipeIdsQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) => liveRecipes(q).select("recipes.id").orderBy("recipes.title"));

/** Ids from `from` (inclusive) up to `to` (exclusive); an open end is unbounded. */
export interface IdRange {
  readonly from?: string;
  readonly to?: string;
}

/**
 * What the search index is fed: the live recipes of an id range with their
 * lists. Ordered by id, so a changed title changes one row of the answer
 * instead of moving every row between its old and new place; the index
 * orders new recipes by title itself.
 */
const feedRows = (q: Builder) =>
  // Only the columns the summaries and the index take: a long description
  // or any other column would be read again for every recipe after each write.
  liveRecipes(q)
    .select(["recipes.id", "recipes.title", "recipes.method", "recipes.url", "recipes.rating", "recipes.prepTime", "recipes.cookTime", "recipes.totalTime", "recipes.createdAt"])
    .select((eb) => [
      jsonArrayFrom(recipeIngredients(eb)).as("ingredients"),
      jsonArrayFrom(recipeTags(eb)).as("tags"),
      // Only the pictures' ids: their data is fetched by the few cards drawn.
      // Empty and missing pictures are left out by the condition of the index
      // images_pictures, written as it is there (a literal, not a parameter)
      // so the index answers alone: reading the row instead finds it through
      // the table's keys, and each key compared on the way reads a whole picture.
      jsonArrayFrom(recipeImages(eb).where(sql<boolean>`length(${sql.ref("images.image")}) > 0`).select(["images.id"])).as("pictures"),
    ]);

export const recipeFeedQuery = (db: QueryMaker, range: IdRange = {}): SerializedQuery =>
  db.createQuery((q) => {
    let query = feedRows(q);
    if (range.from !== undefined) query = query.where("recipes.id", ">=", range.from as RecipeId);
    if (range.to !== undefined) query = query.where("recipes.id", "<", range.to as RecipeId);
    return query.orderBy("recipes.id");
  });

/**
 * The feed's rows of the first `count` live recipes by title, in that order:
 * the first cards' summaries, asked with the screen's first queries.
 */
export const firstCardsFeedQuery = (db: QueryMaker, count: number): SerializedQuery =>
  db.createQuery((q) =>
    feedRows(q)
      .where(
        "recipes.id",
        "in",
        q
          .selectFrom("recipes as byTitle")
          .select("byTitle.id")
          .where("byTitle.title", "is not", null)
          .where("byTitle.isDeleted", "is not", 1)
          .orderBy("byTitle.title")
          .limit(count),
      )
      .orderBy("recipes.title"),
  );

/** The feed's rows of the given live recipes: those a run of writes touched. */
export const recipeFeedRowsQuery = (db: QueryMaker, ids: ReadonlyArray<RecipeId>): SerializedQuery =>
  db.createQuery((q) => feedRows(q).where("recipes.id", "in", [...ids]).orderBy("recipes.id"));

/** Rows of recipes and of what hangs off them that a run of writes changed, by table. */
export interface TouchedRows {
  readonly recipes: ReadonlyArray<string>;
  readonly ingredients: ReadonlyArray<string>;
  readonly recipeTags: ReadonlyArray<string>;
  readonly images: ReadonlyArray<string>;
}

/**
 * The ids of the recipes those rows belong to, each once, deleted ones
 * included: by their own rows, or by a line, tag or picture of theirs. Any
 * number of rows in one question: each table's ids go as one JSON text.
 */
export const touchedRecipesQuery = (db: QueryMaker, { recipes, ingredients, recipeTags, images }: TouchedRows): SerializedQuery => {
  const ids = (list: ReadonlyArray<string>) => sql`(select "value" from json_each(${JSON.stringify(list)}))`;
  return db.createQuery((q) =>
    q.selectNoFrom(
      sql<string>`(select json_group_array("recipeId") from (
        select "id" as "recipeId" from "recipes" where "id" in ${ids(recipes)}
        union select "recipeId" from "ingredients" where "id" in ${ids(ingredients)}
        union select "recipeId" from "recipeTags" where "id" in ${ids(recipeTags)}
        union select "relationId" from "images" where "relation" = 'recipes' and "id" in ${ids(images)}))`.as("ids"),
    ),
  );
};

/** The data of the live pictures among `ids`. */
export const picturesQuery = (db: QueryMaker, ids: ReadonlyArray<ImageId>): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("images")
      .select(["images.id", "images.image"])
      .where("images.id", "in", [...ids])
      .where("images.image", "is not", null)
      .where("images.isDeleted", "is not", 1),
  );

/** The words of a search text as the store matches them: runs of letters and digits, lower case. */
export const storeSearchWords = (text: string): string[] => text.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? [];

/**
 * Recipes by title whose text holds every word of the search (each in any of
 * its fields, lines or tags) and that carry one of `tags` when any are given.
 * Answers while the in-memory index is still being built.
 */
export const recipeTextSearchQuery = (
  db: QueryMaker,
  text: string,
  tags: ReadonlyArray<string>,
  limit: number,
): SerializedQuery =>
  db.createQuery((q) => {
    let query = liveRecipes(q).select("recipes.id");
    for (const word of storeSearchWords(text)) {
      // Letters and digits only: nothing in the word can act as a pattern character.
      const pattern = `%${word}%`;
      query = query.where((eb) =>
        eb.or([
          ...(["title", "method", "url", "prepTime", "cookTime", "totalTime"] as const).map((column) =>
            eb(`recipes.${column}`, "like", pattern),
          ),
          eb.exists(
            eb
              .selectFrom("ingredients")
              .select("ingredients.id")
              .whereRef("ingredients.recipeId", "=", "recipes.id")
              .where("ingredients.isDeleted", "is not", 1)
              .where("ingredients.item", "like", pattern),
          ),
          eb.exists(
            eb
              .selectFrom("recipeTags")
              .select("recipeTags.id")
              .whereRef("recipeTags.recipeId", "=", "recipes.id")
              .where("recipeTags.isDeleted", "is not", 1)
              .where("recipeTags.tag", "like", pattern),
          ),
        ]),
      );
    }
    if (tags.length > 0)
      query = query.where((eb) =>
        eb.exists(
          eb
            .selectFrom("recipeTags")
            .select("recipeTags.id")
            .whereRef("recipeTags.recipeId", "=", "recipes.id")
            .where("recipeTags.isDeleted", "is not", 1)
            .where("recipeTags.tag", "in", [...tags]),
        ),
      );
    return query.orderBy("recipes.title").limit(limit);
  });

/**
 * The store's newest change of any row. Its history only grows, one row per
 * changed cell, so a larger number means something was written since.
 */
export const lastChangeQuery = (db: QueryMaker): SerializedQuery =>
  db.createQuery((q) => q.selectNoFrom(sql<number | null>`(select max(rowid) from darvo_history)`.as("last")));

/** The rows of recipes and of what hangs off them changed after `after` up to `upto`, once each. */
export const changedRowsQuery = (db: QueryMaker, after: number, upto: number): SerializedQuery =>
  db.createQuery((q) =>
    q.selectNoFrom(
      sql<string>`(select json_group_array(json_array("table", hex("id"))) from (select distinct "table", "id" from darvo_history
        where rowid > ${after} and rowid <= ${upto} and "table" in ('recipes', 'ingredients', 'recipeTags', 'images')))`.as("rows"),
    ),
  );

/** Live rows of a recipe's entries in one of the tables that point at it. */
export const recipeEntriesQuery = (
  db: QueryMaker,
  table: "mealPlanItems" | "menuItems" | "collectionItems",
  recipeId: RecipeId,
): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom(table)
      .select("id")
      .where("recipeId", "=", recipeId)
      .where("isDeleted", "is not", 1),
  );
