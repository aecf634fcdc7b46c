/** The screen's data hooks: the in-memory library and the search over it. */
import { startTransition, useEffect, useState, useSyncExternalStore } from "react";
import {
  getRecipeSummary,
  recipeSearchIndex,
  recipeSummariesVersion,
  searchIndexProgress,
  searchRecipeIdsInStore,
  subscribeRecipeSummaries,
  subscribeSearchIndexProgress,
  type SearchIndexProgress,
  type RecipeId,
  type RecipeSummary,
} from "../data";
import { searchLibrary } from "./library/searchLibrary";

/** Moves whenever a recipe summary was added, replaced or removed. */
export const useRecipeSummariesVersion = (): number =>
  useSyncExternalStore(subscribeRecipeSummaries, recipeSummariesVersion);

/** The recipe's summary, kept current; nothing until the library holds it. */
export const useRecipeSummary = (id: RecipeId): RecipeSummary | undefined =>
  useSyncExternalStore(subscribeRecipeSummaries, () => getRecipeSummary(id));

const searchDelayMs = 50;

/** How far the search index is built; moves as it goes. */
export const useSearchIndexProgress = (): SearchIndexProgress =>
  useSyncExternalStore(subscribeSearchIndexProgress, searchIndexProgress);

/** Where a search is answered from, as far as the index has come. */
const searchAnswerSource = ({ complete, indexing }: Pick<SearchIndexProgress, "complete" | "indexing">): "index" | "store" | "later" =>
  complete ? "index" : indexing ? "store" : "later";

const currentAnswerSource = () => searchAnswerSource(searchIndexProgress());

/**
 * The answer for the text and tags, asked 50 ms after they last changed and
 * again whenever the library changes; null until the first answer. The
 * index answers once it covers the whole library; while it is indexing (and
 * the screen says so) the store answers, so an early search is never missing
 * recipes; a short catch-up after a write is waited for, so the answer never
 * comes from a library that lacks the recipes just written. The answer
 * arrives as a low-priority update, so typing never waits for the list.
 */
export const useLibrarySearch = (textSearch: string, tags: ReadonlyArray<string>): ReadonlyArray<RecipeId> | null => {
  const version = useRecipeSummariesVersion();
  const source = useSyncExternalStore(subscribeSearchIndexProgress, currentAnswerSource);
  const [result, setResult] = useState<ReadonlyArray<RecipeId> | null>(null);
  const tagsKey = JSON.stringify(tags);
  useEffect(() => {
    if ((textSearch === "" && tags.length === 0) || source === "later") return;
    let current = true;
    const timer = setTimeout(() => {
      const answer = source === "index"
        ? Promise.resolve(searchLibrary(recipeSearchIndex, textSearch, tags))
        : searchRecipeIdsInStore(textSearch, tags);
      void answer.then((ids) => {
        if (current) startTransition(() => setResult(ids));
      });
    }, searchDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [textSearch, tagsKey, version, source]); // eslint-disable-line react-hooks/exhaustive-deps -- the tags by content
  return result;
};
