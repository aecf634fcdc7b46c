/**
 * Keeps the in-memory recipe search in step with the database for the life
 * of the page: the whole feed once, then the recipes each write touched.
 *
 * The first feed is split by id range into parts of a few hundred recipes
 * each. One answer holding a whole large library would hold up the page
 * while it arrives (10,000 recipes: about 150 ms in Chromium, 200 ms in
 * WebKit), and the page copies each answer once more for the store's other
 * pages: a sixteenth of 10,000 recipes still held it up for over 200 ms.
 *
 * The feed is background work: the parts are asked one after another, so
 * that what a cook asks for meanwhile (a sheet, a search) waits in the
 * database worker for one part at most, not for all of them.
 */
import { idBytesToId, type DarvoInstance, type SerializedQuery } from "../store";
import type { RecipeSearch } from "./recipeSearchIndex";
import type { RecipeFeedRow } from "./recipeSummary";
import {
  changedRowsQuery, firstCardsFeedQuery, lastChangeQuery, recipeFeedQuery, recipeFeedRowsQuery, recipeIdsQuery, touchedRecipesQuery, type IdRange, type TouchedRows,
} from "./recipeQueries";
import type { AppSchema, RecipeId } from "./schema";

type FeedSource = Pick<DarvoInstance<AppSchema>, "createQuery" | "loadQuery" | "subscribeQuery" | "getQueryRows" | "releaseQueries">;
type SearchTarget = Pick<RecipeSearch, "indexFeedRows" | "addSummaries" | "indexLibrary" | "removeRecipes" | "setStoreAhead">;

/** More than a large window's first screen of cards, with the grid's overscan. */
export const firstCards = 60;

/** The characters of ids in SQLite's text order. */
const idCharacters = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
const prefixes = idCharacters.length ** 2;

/** The two-character id prefix at `index` among all of them in text order ("-" second adds nothing). */
const prefixAt = (index: number) => {
  const first = idCharacters[Math.floor(index / idCharacters.length)]!;
  const second = idCharacters[index % idCharacters.length]!;
  return second === "-" ? first : first + second;
};

/** Id ranges that together hold every text, split at ids' first two characters into about equal shares. */
export const feedRanges = (parts: number): IdRange[] => {
  const count = Math.max(1, Math.min(parts, prefixes));
  const bounds = Array.from({ length: count + 1 }, (_, i) => Math.round((i * prefixes) / count));
  return Array.from({ length: count }, (_, i) => ({
    ...(i > 0 ? { from: prefixAt(bounds[i]!) } : {}),
    ...(i < count - 1 ? { to: prefixAt(bounds[i + 1]!) } : {}),
  }));
};

/** Recipes in one answer of the feed, or of the recipes a write touched. */
export const recipesPerAnswer = 250;

/** The parts of the feed for a library of `count` recipes; at least 16, each of about `recipesPerAnswer`. */
export const feedParts = (count: number): IdRange[] => feedRanges(Math.max(16, Math.ceil(count / recipesPerAnswer)));

const hexToBytes = (hex: string) => Uint8Array.from(hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));

/** The changed rows by table; rows of other tables are left out. */
export const touchedRows = (changed: ReadonlyArray<readonly [table: string, id: string]>): TouchedRows => {
  const rows: Record<keyof TouchedRows, string[]> = { recipes: [], ingredients: [], recipeTags: [], images: [] };
  for (const [table, id] of changed) rows[table as keyof TouchedRows]?.push(id);
  return rows;
};

const lastChange = (rows: ReadonlyArray<Record<string, unknown>>) => Number(rows[0]?.["last"] ?? 0);

/** Starts the feed; the promise settles once the whole library's first rows are in the page. */
export const syncSearchIndex = (db: FeedSource, search: SearchTarget): Promise<void> => {
  const feedRows = (rows: unknown) => rows as ReadonlyArray<RecipeFeedRow>;

  // After the first build, a write makes the index read again only the
  // recipes it touched, found in the store's history of changed rows: reading
  // the whole feed again after each write took over a minute at 10,000
  // recipes in the desktop window, where every read of the database file is a
  // round trip to the host.
  const lastChangeRows = lastChangeQuery(db);
  // The feed's own reads are read once: the index keeps what it needs of
  // them, and otherwise the store would hold every row twice (in the page
  // and in its worker) for the life of the page, the whole library's
  // methods and lines among them.
  const readOnce = async (query: SerializedQuery, background = true) => {
    const rows = await db.loadQuery(query, { background });
    db.releaseQueries([query]);
    return rows;
  };
  let indexedUpTo: number | undefined;
  let catchingUp = false;

  // The recipes the changed rows belong to are asked for first, each once:
  // a recipe is written as a dozen rows (its lines, tags and picture), and
  // reading the feed by batches of changed rows read each recipe several
  // times, one round trip per batch. While a library is being stored each
  // round trip waits behind a write, so the index fell further behind with
  // every write.
  const indexTouched = async (after: number, upto: number) => {
    const answer = await readOnce(changedRowsQuery(db, after, upto));
    const changed = (JSON.parse(String(answer[0]?.["rows"] ?? "[]")) as Array<[string, string]>).map(
      ([table, hex]) => [table, idBytesToId(hexToBytes(hex))] as const,
    );
    if (changed.length === 0) return;
    const touched = touchedRows(changed);
    // A change to recipes' own rows alone (an edit, a deletion) names them already.
    const ids =
      touched.ingredients.length + touched.recipeTags.length + touched.images.length === 0
        ? (touched.recipes as RecipeId[])
        : (JSON.parse(String((await readOnce(touchedRecipesQuery(db, touched)))[0]?.["ids"] ?? "[]")) as RecipeId[]);
    // Every part in a message of its own, one after another, and indexed
    // together: the summaries of all of them come before the words of any,
    // and no part's answer waits for the words of the one before.
    const rows: RecipeFeedRow[] = [];
    for (let start = 0; start < ids.length; start += recipesPerAnswer)
      rows.push(...feedRows(await readOnce(recipeFeedRowsQuery(db, ids.slice(start, start + recipesPerAnswer)))));
    await search.indexFeedRows(rows);
    // A touched recipe the feed does not hold was deleted or lost its title.
    const live = new Set(rows.map((row) => row.id));
    search.removeRecipes(ids.filter((id) => !live.has(id)));
  };

  // One batch at a time, in the order written, so older rows never overwrite
  // newer ones. From the moment the page hears of a write until its recipes
  // are indexed, the library is told the store is ahead: a search then would
  // miss them. A catch-up that fails leaves it so, and the next write tries again.
  const catchUp = async () => {
    if (catchingUp || indexedUpTo === undefined) return;
    catchingUp = true;
    try {
      for (;;) {
        const upto = lastChange(db.getQueryRows(lastChangeRows));
        // A history started afresh (the owner was reset): everything in it is new.
        if (upto < indexedUpTo) indexedUpTo = 0;
        if (upto === indexedUpTo) break;
        search.setStoreAhead(true);
        await indexTouched(indexedUpTo, upto);
        indexedUpTo = upto;
      }
      search.setStoreAhead(false);
    } finally {
      catchingUp = false;
    }
  };
  db.subscribeQuery(lastChangeRows)(() => {
    // Said at once, before any screen can search with the write's rows in hand.
    if (indexedUpTo !== undefined && lastChange(db.getQueryRows(lastChangeRows)) !== indexedUpTo) search.setStoreAhead(true);
    void catchUp();
  });

  const loadLibrary = async () => {
    // Where the history stood when the feed was read: what is written later
    // is caught up with once the first build is done. Asked in the same
    // message as the recipes screen's own first queries, so it adds no round
    // trip; so are the first cards' rows, which the cards wait for (the whole
    // feed takes seconds to read at 1,000 recipes in the desktop window).
    const last = db.loadQuery(lastChangeRows);
    const ids = db.loadQuery(recipeIdsQuery(db));
    void readOnce(firstCardsFeedQuery(db, firstCards), false).then((rows) => {
      if (indexedUpTo === undefined) search.addSummaries(feedRows(rows));
    });
    const startedAt = lastChange(await last);
    const rows: RecipeFeedRow[] = [];
    for (const range of feedParts((await ids).length)) rows.push(...feedRows(await readOnce(recipeFeedQuery(db, range))));
    return { startedAt, rows };
  };

  const start = async ({ startedAt, rows }: { startedAt: number; rows: ReadonlyArray<RecipeFeedRow> }) => {
    await search.indexLibrary(rows);
    indexedUpTo = startedAt;
    await catchUp();
  };
  // Until the first catch-up after the first build, writes made meanwhile are unread.
  search.setStoreAhead(true);
  const library = loadLibrary();
  void library.then(start);
  return library.then(() => {});
};
