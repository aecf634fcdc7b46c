import { Charset, Document } from "flexsearch";
import { feedRowLists, toRecipeSummary, type RecipeFeedRow, type RecipeSummary } from "./recipeSummary";
import type { RecipeId } from "./schema";

export interface SearchRecipesOptions {
  readonly query: string;
  readonly tags?: ReadonlyArray<string>;
  readonly limit?: number;
  readonly suggest?: boolean;
  readonly minRating?: number;
}

/** How far the index is: `total` is unknown until the library has been read. */
export interface SearchIndexProgress {
  readonly complete: boolean;
  readonly indexed: number;
  readonly total: number | undefined;
}

export interface SearchSuggestions {
  readonly titles: ReadonlyArray<string>;
  readonly tags: ReadonlyArray<string>;
}

// The lists are indexed as one text each: words match the same way, while
// indexing them entry by entry makes every entry scan the id list of each of
// its words ("cup", "salt"), and building a large library's index grows with
// the square of its size.
export const searchedFields = ["title", "method", "url", "prepTime", "cookTime", "totalTime", "tags", "ingredients"] as const;

export const createRecipeSearchIndex = () =>
  new Document({
    tokenize: "full",
    resolution: 9,
    encoder: Charset.LatinBalance,
    document: {
      id: "id",
      index: [...searchedFields],
      tag: ["tags", "ingredients"],
      store: ["id", "title", "rating", "prepTime", "cookTime", "totalTime", "createdAt"],
    },
  });

export type RecipeSearchIndex = ReturnType<typeof createRecipeSearchIndex>;

const textFields = ["title", "method", "url", "prepTime", "cookTime", "totalTime"] as const;
const storedFields = ["title", "rating", "prepTime", "cookTime", "totalTime", "createdAt"] as const;

/** What a recipe is indexed as; its texts are the feed row's own, not copies. */
const toIndexedDocument = (row: RecipeFeedRow) => {
  const { title, method, url, prepTime, cookTime, totalTime, createdAt, rating } = row;
  return {
    id: row.id,
    title,
    method: method ?? null,
    url: url ?? null,
    prepTime: prepTime ?? null,
    cookTime: cookTime ?? null,
    totalTime: totalTime ?? null,
    createdAt: createdAt ?? null,
    rating: rating ?? null,
    ...(({ tags, ingredients }) => ({ tags, ingredients }))(feedRowLists(row)),
  };
};
type IndexedDocument = ReturnType<typeof toIndexedDocument>;

/**
 * The index's per-field word indexes and its stored fields, to change one
 * field of a recipe. A field's `map` holds, for each part of a word, the ids
 * in slots by rank.
 */
interface IndexParts {
  readonly index: Map<string, {
    readonly map: Map<string, Array<string[] | undefined>>;
    add(id: string, text: string, append: boolean, skipUpdate: boolean): void;
  }>;
  readonly store: Map<string, unknown>;
}

/**
 * Takes `id` out of a field's index under the words `text` was indexed with,
 * as the index's own removal does but without visiting every word of the
 * library (at 50,000 recipes a title's removal looked at every part of every
 * title and held the page for most of a title change).
 */
const removeIndexedText = (scratch: IndexParts, field: IndexParts["index"], name: string, id: string, text: string) => {
  // A scratch index with the same settings tells which words the text was indexed under.
  const scratchField = scratch.index.get(name)!;
  scratchField.add(id, text, false, true);
  const words = [...scratchField.map.keys()];
  scratchField.map.clear();
  const map = field.get(name)!.map;
  for (const word of words) {
    const slots = map.get(word);
    if (!slots) continue;
    let others = false;
    for (let slot = 0; slot < slots.length; slot++) {
      const ids = slots[slot];
      if (!ids || ids.length === 0) continue;
      const at = ids.indexOf(id);
      if (at < 0) others = true;
      else if (ids.length > 1) {
        ids.splice(at, 1);
        others = true;
      } else delete slots[slot];
    }
    if (!others) map.delete(word);
  }
};

const sameTexts = (a: ReadonlyArray<string>, b: ReadonlyArray<string>) =>
  a.length === b.length && a.every((text, i) => text === b[i]);

const sliceMs = 12;
// A message rather than a timer: the browser holds back a timer set from
// within timers by at least 4 ms, which over the thousands of slices of a
// large library's first build added seconds of idling.
const yieldToPage = () =>
  new Promise<void>((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => {
      port1.close();
      resolve();
    };
    port2.postMessage(null);
  });

const hasText = (value: string) => value.trim() !== "";
const compareTitles = (a: RecipeSummary, b: RecipeSummary) => a.title.localeCompare(b.title);
const byCharacterCodes = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** The in-memory recipe library: a full-text index and the summaries screens show. */
export const createRecipeSearch = () => {
  const recipeSearchIndex = createRecipeSearchIndex();
  const recipeSummaries = new Map<RecipeId, RecipeSummary>();

  // What each id was last indexed with, so a refresh skips recipes that did
  // not change (the store keeps unchanged rows' identity) and indexes again
  // only the fields that did.
  const indexedRows = new Map<string, RecipeFeedRow>();
  const indexedDocuments = new Map<string, IndexedDocument>();
  const indexParts = recipeSearchIndex as unknown as IndexParts;
  let scratchIndex: IndexParts | undefined;

  // Screens follow the summaries through a version that moves whenever one
  // of them was added, replaced or removed.
  let version = 0;
  const listeners = new Set<() => void>();
  const changed = () => {
    version++;
    for (const listener of [...listeners]) listener();
  };
  const subscribeRecipeSummaries = (listener: () => void) => {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  };

  const indexDocument = (row: RecipeFeedRow): void => {
    const next = toIndexedDocument(row);
    const previous = indexedDocuments.get(row.id);
    if (!previous || !sameTexts(previous.tags, next.tags) || !sameTexts(previous.ingredients, next.ingredients)) {
      recipeSearchIndex.update(next);
    } else {
      // Only the fields that changed: indexing a recipe again whole makes the
      // index look for its id under every word of the library, which at
      // 10,000 recipes held the page for a tenth of a second on a rename or a
      // new rating.
      for (const field of textFields) {
        if (previous[field] === next[field]) continue;
        const fieldIndex = indexParts.index.get(field)!;
        const was = previous[field];
        if (was) removeIndexedText((scratchIndex ??= createRecipeSearchIndex() as unknown as IndexParts), indexParts.index, field, row.id, was);
        const text = next[field];
        if (text) fieldIndex.add(row.id, text, false, true);
      }
      if (storedFields.some((field) => previous[field] !== next[field]))
        indexParts.store.set(row.id, Object.fromEntries(["id", ...storedFields].map((field) => [field, next[field as keyof IndexedDocument]])));
    }
    indexedDocuments.set(row.id, next);
    indexedRows.set(row.id, row);
  };

  // Whether the index covers the whole library yet, and how far its first build has come.
  let progress: SearchIndexProgress = { complete: false, indexed: 0, total: undefined };
  const progressListeners = new Set<() => void>();
  const setProgress = (next: SearchIndexProgress) => {
    progress = next;
    for (const listener of [...progressListeners]) listener();
  };
  const subscribeSearchIndexProgress = (listener: () => void) => {
    progressListeners.add(listener);
    return () => void progressListeners.delete(listener);
  };

  // Summaries first, then the word index, each in slices that yield, so a
  // large library never holds up the page and its cards show long before
  // its words are indexed; stops at a yield once `isStale` says newer rows
  // have come.
  const indexFeedRows = async (
    rows: ReadonlyArray<RecipeFeedRow>,
    isStale: () => boolean = () => false,
    onIndexed?: (count: number) => void,
  ): Promise<void> => {
    // Known recipes keep their place in the map whatever the rows' order;
    // new ones join it in title order.
    const changedRows = rows.filter((row) => indexedRows.get(row.id) !== row);
    const known = changedRows.filter((row) => recipeSummaries.has(row.id as RecipeId));
    const fresh = changedRows.filter((row) => !recipeSummaries.has(row.id as RecipeId));
    fresh.sort((a, b) => byCharacterCodes(a.title, b.title));
    const ordered = [...known, ...fresh];
    if (ordered.length === 0) return;
    let sliceStart = performance.now();
    const sliceOver = async () => {
      if (performance.now() - sliceStart <= sliceMs) return false;
      await yieldToPage();
      sliceStart = performance.now();
      return isStale();
    };
    try {
      for (const row of ordered) {
        recipeSummaries.set(row.id as RecipeId, toRecipeSummary(row));
        if (await sliceOver()) return;
      }
      if (ordered.length > 1) changed();
      for (const [done, row] of ordered.entries()) {
        indexDocument(row);
        onIndexed?.(done + 1);
        if (await sliceOver()) return;
      }
    } finally {
      changed();
    }
  };

  /**
   * Summaries of recipes the library does not hold yet, without their words:
   * the first cards can show before the whole library has been read.
   */
  const addSummaries = (rows: ReadonlyArray<RecipeFeedRow>): void => {
    const fresh = rows.filter((row) => !recipeSummaries.has(row.id as RecipeId));
    for (const row of fresh) recipeSummaries.set(row.id as RecipeId, toRecipeSummary(row));
    if (fresh.length > 0) changed();
  };

  /** The first build over the whole library; until it ends, the index is not complete. */
  const indexLibrary = async (rows: ReadonlyArray<RecipeFeedRow>): Promise<void> => {
    const total = rows.length;
    setProgress({ complete: false, indexed: 0, total });
    let reported = 0;
    await indexFeedRows(rows, undefined, (indexed) => {
      // Often enough for a progress bar, seldom enough to cost nothing.
      if (indexed - reported < 100 && indexed !== total) return;
      reported = indexed;
      setProgress({ complete: false, indexed, total });
    });
    setProgress({ complete: true, indexed: total, total });
  };

  const removeRecipes = (ids: ReadonlyArray<string>): void => {
    // A summary is set before its words are indexed: either means the library holds it.
    const removed = ids.filter((id) => indexedRows.has(id) || recipeSummaries.has(id as RecipeId));
    for (const id of removed) {
      recipeSearchIndex.remove(id);
      indexedRows.delete(id);
      indexedDocuments.delete(id);
      recipeSummaries.delete(id as RecipeId);
    }
    if (removed.length > 0) changed();
  };

  const matchingSummaries = (query: string, limit: number, suggest: boolean): RecipeSummary[] => {
    if (!hasText(query)) return [...recipeSummaries.values()];
    const seen = new Set<string>();
    const found: RecipeSummary[] = [];
    for (const fieldResult of recipeSearchIndex.search(query, { limit, suggest, enrich: true })) {
      for (const hit of fieldResult.result) {
        const id = String(hit.id);
        if (seen.has(id)) continue;
        seen.add(id);
        const summary = recipeSummaries.get(id as RecipeId);
        if (summary) found.push(summary);
      }
    }
    return found;
  };

  const searchRecipes = ({ query, tags, limit = 50, suggest = true, minRating }: SearchRecipesOptions) => {
    let results = matchingSummaries(query, limit, suggest);
    if (tags && tags.length > 0) {
      const wanted = new Set(tags.map((tag) => tag.toLowerCase()));
      results = results.filter((summary) => summary.tags.some((tag) => wanted.has(tag.toLowerCase())));
    }
    if (minRating !== undefined) results = results.filter((summary) => summary.rating >= minRating);
    return results.sort(compareTitles).slice(0, limit);
  };

  // Suggestions run on every keystroke over the whole library, so the tag
  // list and the lower-cased titles are kept until the summaries change.
  let listsOf: { readonly version: number; readonly tags: ReadonlyArray<string>; readonly titles: ReadonlyArray<readonly [lowered: string, title: string]> } | undefined;
  const libraryLists = () => {
    if (listsOf?.version !== version) {
      const tags = new Set<string>();
      for (const summary of recipeSummaries.values()) for (const tag of summary.tags) tags.add(tag);
      const titles = [...recipeSummaries.values()].map(({ title }) => [title.toLowerCase(), title] as const);
      listsOf = { version, tags: [...tags].sort(byCharacterCodes), titles };
    }
    return listsOf;
  };
  const allRecipeTags = (): string[] => [...libraryLists().tags];

  const searchSuggestions = (text: string, maximum = 5): SearchSuggestions => {
    if (!hasText(text)) return { titles: [], tags: [] };
    const needle = text.toLowerCase();
    const titles: string[] = [];
    for (const [lowered, title] of libraryLists().titles) {
      if (titles.length >= maximum) break;
      if (lowered.includes(needle)) titles.push(title);
    }
    const tags = libraryLists().tags
      .filter((tag) => tag.toLowerCase().includes(needle))
      .slice(0, maximum);
    return { titles, tags };
  };

  return {
    recipeSearchIndex,
    recipeSummaries,
    indexFeedRows,
    addSummaries,
    indexLibrary,
    removeRecipes,
    searchIndexProgress: (): SearchIndexProgress => progress,
    subscribeSearchIndexProgress,
    searchRecipes,
    searchSuggestions,
    allRecipeTags,
    allRecipeSummaries: (): RecipeSummary[] => [...recipeSummaries.values()],
    getRecipeSummary: (id: RecipeId): RecipeSummary | undefined => recipeSummaries.get(id),
    subscribeRecipeSummaries,
    /** Moves whenever a summary was added, replaced or removed. */
    recipeSummariesVersion: (): number => version,
  };
};

export type RecipeSearch = ReturnType<typeof createRecipeSearch>;
