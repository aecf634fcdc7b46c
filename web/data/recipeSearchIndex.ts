import { feedRowLists, sameRecipeSummary, toRecipeSummary, type RecipeFeedRow, type RecipeSummary } from "./recipeSummary";
import type { RecipeId } from "./schema";
import { WordIndex } from "./wordIndex";

interface SearchRecipesOptions {
  readonly query: string;
  readonly tags?: ReadonlyArray<string>;
  readonly limit?: number;
  readonly suggest?: boolean;
  readonly minRating?: number;
}

/**
 * How far the index is. `complete`: every recipe the library holds, and every
 * change the store has told the page of, can be found. `indexing`: it has been
 * behind long enough to say so (the first build, or many changes at once);
 * a short catch-up after a write is not worth a word. `total` is unknown
 * until the recipes to index have been read.
 */
export interface SearchIndexProgress {
  readonly complete: boolean;
  readonly indexing: boolean;
  readonly indexed: number;
  readonly total: number | undefined;
}

export interface SearchSuggestions {
  readonly titles: ReadonlyArray<string>;
  readonly tags: ReadonlyArray<string>;
}

export const searchedFields = ["title", "method", "url", "prepTime", "cookTime", "totalTime", "tags", "ingredients"] as const;

export const createRecipeSearchIndex = () =>
  new WordIndex({
    index: searchedFields,
    tag: ["tags", "ingredients"],
    store: ["id", "title", "rating", "prepTime", "cookTime", "totalTime", "createdAt"],
  });

export type RecipeSearchIndex = ReturnType<typeof createRecipeSearchIndex>;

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

const sliceMs = 12;
/** How long a catch-up after the first build may take before screens say that search is indexing. */
const slowCatchUpMs = 500;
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

  // Whether search covers the library. A recipe's summary goes in before its
  // words, so the library may show recipes search cannot find yet: those are
  // counted here, and the feed says when the store holds writes it has not
  // read. Until both are settled and the first build is over, search is not
  // complete, so the screen does not answer from the index.
  const unindexed = new Set<string>();
  let firstBuildOver = false;
  let storeAhead = false;
  let counting: { indexed: number; total: number | undefined } = { indexed: 0, total: undefined };
  let slow = false;
  let slowTimer: ReturnType<typeof setTimeout> | undefined;
  let progress: SearchIndexProgress = { complete: false, indexing: true, indexed: 0, total: undefined };
  const progressListeners = new Set<() => void>();
  const updateProgress = () => {
    const complete = firstBuildOver && !storeAhead && unindexed.size === 0;
    if (complete) {
      clearTimeout(slowTimer);
      slowTimer = undefined;
      slow = false;
    } else if (firstBuildOver && !slow && slowTimer === undefined) {
      slowTimer = setTimeout(() => {
        slowTimer = undefined;
        slow = true;
        updateProgress();
      }, slowCatchUpMs);
    }
    const next: SearchIndexProgress = complete
      ? { complete, indexing: false, indexed: counting.total ?? counting.indexed, total: counting.total }
      : { complete, indexing: !firstBuildOver || slow, ...counting };
    if (next.complete === progress.complete && next.indexing === progress.indexing && next.indexed === progress.indexed && next.total === progress.total)
      return;
    progress = next;
    for (const listener of [...progressListeners]) listener();
  };
  const subscribeSearchIndexProgress = (listener: () => void) => {
    progressListeners.add(listener);
    return () => void progressListeners.delete(listener);
  };

  /** Set by the feed while the store holds writes the library has not read yet. */
  const setStoreAhead = (ahead: boolean): void => {
    storeAhead = ahead;
    if (ahead && unindexed.size === 0) counting = { indexed: 0, total: undefined };
    updateProgress();
  };

  // Summaries first, then the word index, each in slices that yield, so a
  // large library never holds up the page and its cards show long before
  // its words are indexed; stops at a yield once `isStale` says newer rows
  // have come.
  const indexFeedRows = async (rows: ReadonlyArray<RecipeFeedRow>, isStale: () => boolean = () => false): Promise<void> => {
    // Known recipes keep their place in the map whatever the rows' order;
    // new ones join it in title order.
    const known = rows.filter((row) => recipeSummaries.has(row.id as RecipeId));
    const fresh = rows.filter((row) => !recipeSummaries.has(row.id as RecipeId));
    fresh.sort((a, b) => byCharacterCodes(a.title, b.title));
    let sliceStart = performance.now();
    const sliceOver = async () => {
      if (performance.now() - sliceStart <= sliceMs) return false;
      await yieldToPage();
      sliceStart = performance.now();
      return isStale();
    };
    // The rows the library does not already show and find as they are.
    const changedRows: RecipeFeedRow[] = [];
    try {
      for (const row of [...known, ...fresh]) {
        const id = row.id as RecipeId;
        const summary = toRecipeSummary(row);
        const shown = recipeSummaries.get(id);
        const same = shown !== undefined && !unindexed.has(id) && sameRecipeSummary(shown, summary) && recipeSearchIndex.indexes(toIndexedDocument(row));
        if (!same) {
          recipeSummaries.set(id, summary);
          unindexed.add(id);
          changedRows.push(row);
        }
        if (await sliceOver()) return;
      }
      const total = changedRows.length;
      if (total === 0) return;
      counting = { indexed: 0, total };
      updateProgress();
      if (total > 1) changed();
      let reported = 0;
      for (const [done, row] of changedRows.entries()) {
        // A recipe removed while its words waited stays out.
        if (recipeSummaries.has(row.id as RecipeId)) recipeSearchIndex.update(toIndexedDocument(row));
        unindexed.delete(row.id);
        // Often enough for a progress bar, seldom enough to cost nothing.
        if (done + 1 - reported >= 100 || done + 1 === total) {
          reported = done + 1;
          counting = { indexed: reported, total };
          updateProgress();
        }
        if (await sliceOver()) return;
      }
    } finally {
      if (changedRows.length > 0) changed();
      updateProgress();
    }
  };

  /**
   * Summaries of recipes the library does not hold yet, without their words:
   * the first cards can show before the whole library has been read.
   */
  const addSummaries = (rows: ReadonlyArray<RecipeFeedRow>): void => {
    const fresh = rows.filter((row) => !recipeSummaries.has(row.id as RecipeId));
    for (const row of fresh) {
      recipeSummaries.set(row.id as RecipeId, toRecipeSummary(row));
      unindexed.add(row.id);
    }
    if (fresh.length > 0) changed();
  };

  /** The first build over the whole library; until it ends, search is not complete. */
  const indexLibrary = async (rows: ReadonlyArray<RecipeFeedRow>): Promise<void> => {
    counting = { indexed: 0, total: rows.length };
    updateProgress();
    await indexFeedRows(rows);
    firstBuildOver = true;
    updateProgress();
  };

  const removeRecipes = (ids: ReadonlyArray<string>): void => {
    // A summary is set before its words are indexed: either means the library holds it.
    const removed = ids.filter((id) => recipeSearchIndex.contain(id) || recipeSummaries.has(id as RecipeId));
    recipeSearchIndex.remove(removed);
    for (const id of removed) {
      unindexed.delete(id);
      recipeSummaries.delete(id as RecipeId);
    }
    if (removed.length > 0) {
      changed();
      updateProgress();
    }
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
    setStoreAhead,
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
