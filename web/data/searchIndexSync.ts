/**
 * Keeps the in-memory recipe search in step with the database for the life
 * of the page: live queries feed it every recipe, one more removes
 * soft-deleted ones.
 *
 * The feed is split by id range into parts. One answer holding a whole large
 * library would hold up the page while it arrives (10,000 recipes: about
 * 150 ms in Chromium, 200 ms in WebKit), and so would every answer after a
 * recipe is added or deleted, since those come whole; a part is a sixteenth.
 */
import type { DarvoInstance } from "../store";
import type { RecipeSearch } from "./recipeSearchIndex";
import type { RecipeFeedRow } from "./recipeSummary";
import { deletedRecipesQuery, recipeFeedQuery, type IdRange } from "./recipeQueries";
import type { AppSchema } from "./schema";

type FeedSource = Pick<DarvoInstance<AppSchema>, "createQuery" | "loadQuery" | "subscribeQuery">;
type SearchTarget = Pick<RecipeSearch, "indexFeedRows" | "indexLibrary" | "removeRecipes">;

/** The characters of ids in SQLite's text order. */
const idCharacters = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

/** Id ranges that together hold every text, split at ids' first character. */
export const feedRanges = (parts: number): IdRange[] => {
  const starts = Array.from(
    { length: parts - 1 },
    (_, i) => idCharacters[Math.round(((i + 1) * idCharacters.length) / parts)]!,
  );
  return Array.from({ length: parts }, (_, i) => ({
    ...(i > 0 ? { from: starts[i - 1]! } : {}),
    ...(i < parts - 1 ? { to: starts[i]! } : {}),
  }));
};

export const syncSearchIndex = (db: FeedSource, search: SearchTarget, parts = 16): void => {
  const feeds = feedRanges(parts).map((range) => recipeFeedQuery(db, range));
  const deleted = deletedRecipesQuery(db);
  const feedRows = (rows: unknown) => rows as ReadonlyArray<RecipeFeedRow>;

  // A part's refresh indexes in slices; when newer rows of that part arrive
  // meanwhile, the older refresh stops, so stale rows never overwrite what a
  // newer one indexed.
  const generations = feeds.map(() => 0);
  const refresh = async (part: number) => {
    const current = ++generations[part]!;
    const rows = await db.loadQuery(feeds[part]!);
    if (current !== generations[part]) return;
    await search.indexFeedRows(feedRows(rows), () => current !== generations[part]);
  };

  const removeDeleted = async () => {
    const rows = await db.loadQuery(deleted);
    search.removeRecipes(rows.map((row) => String(row["id"])));
  };

  // Until the first answers are indexed, changes only mark their part.
  let started = false;
  const changed = new Set<number>();
  feeds.forEach((feed, part) =>
    db.subscribeQuery(feed)(() => {
      if (started) void refresh(part);
      else changed.add(part);
    }),
  );
  db.subscribeQuery(deleted)(() => void removeDeleted());

  const start = async () => {
    // One part at a time, each its own answer; indexed together, so the
    // summaries start in title order.
    const rows: RecipeFeedRow[] = [];
    for (const feed of feeds) rows.push(...feedRows(await db.loadQuery(feed)));
    await search.indexLibrary(rows);
    started = true;
    for (const part of changed) void refresh(part);
    changed.clear();
    // A recipe deleted while the first answers were indexed may be among them.
    await removeDeleted();
  };
  void start();
};
