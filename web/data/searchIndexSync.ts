/**
 * Keeps the in-memory recipe search in step with the database: one live
 * query feeds it every recipe, a second removes soft-deleted ones. Both live
 * as long as the page.
 */
import type { DarvoInstance } from "../store";
import type { RecipeSearch } from "./recipeSearchIndex";
import type { RecipeFeedRow } from "./recipeSummary";
import { deletedRecipesQuery, recipeFeedQuery } from "./recipeQueries";
import type { AppSchema } from "./schema";

type FeedSource = Pick<DarvoInstance<AppSchema>, "createQuery" | "loadQuery" | "subscribeQuery">;
type SearchTarget = Pick<RecipeSearch, "indexFeedRows" | "removeRecipes">;

export const syncSearchIndex = (db: FeedSource, search: SearchTarget): void => {
  const feed = recipeFeedQuery(db);
  const deleted = deletedRecipesQuery(db);

  // A refresh indexes in slices; when newer rows arrive meanwhile, the older
  // refresh stops, so stale rows never overwrite what a newer one indexed.
  let generation = 0;
  const refresh = async () => {
    const current = ++generation;
    const rows = await db.loadQuery(feed);
    if (current !== generation) return;
    await search.indexFeedRows(rows as unknown as ReadonlyArray<RecipeFeedRow>, () => current !== generation);
  };

  const removeDeleted = async () => {
    const rows = await db.loadQuery(deleted);
    search.removeRecipes(rows.map((row) => String(row["id"])));
  };

  db.subscribeQuery(feed)(() => void refresh());
  void refresh();
  db.subscribeQuery(deleted)(() => void removeDeleted());
  void removeDeleted();
};
