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
    // The first part alone, so that the first screen's own queries, asked as
    // it renders, are answered before the rest of the feed; then every other
    // part at once, each in a message of its own so that each comes back as its
    // own answer: the worker answers them one after another instead of waiting
    // for the page between them (one round trip per part held the first cards
    // back by seconds in the desktop window). Indexed together, so the
    // summaries start in title order.
    const answers: Array<Promise<ReadonlyArray<unknown>>> = [db.loadQuery(feeds[0]!)];
    await answers[0];
    for (const feed of feeds.slice(1)) {
      answers.push(db.loadQuery(feed));
      // The store sends what was asked so far before the next is asked.
      await Promise.resolve();
    }
    const rows = (await Promise.all(answers)).flatMap((answer) => feedRows(answer));
    await search.indexLibrary(rows);
    started = true;
    for (const part of changed) void refresh(part);
    changed.clear();
    // A recipe deleted while the first answers were indexed may be among them.
    await removeDeleted();
  };
  void start();
};
