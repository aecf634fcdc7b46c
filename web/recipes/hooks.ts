/** The screen's data hooks: the in-memory library and the search over it. */
import { startTransition, useEffect, useState, useSyncExternalStore } from "react";
import {
  getRecipeSummary,
  recipeSearchIndex,
  recipeSummariesVersion,
  subscribeRecipeSummaries,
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

export const searchDelayMs = 50;

/**
 * The index's answer for the text and tags, asked 50 ms after they last
 * changed and again whenever the library changes; null until the first
 * answer. The answer arrives as a low-priority update, so typing never waits
 * for the list.
 */
export const useLibrarySearch = (textSearch: string, tags: ReadonlyArray<string>): ReadonlyArray<RecipeId> | null => {
  const version = useRecipeSummariesVersion();
  const [result, setResult] = useState<ReadonlyArray<RecipeId> | null>(null);
  const tagsKey = JSON.stringify(tags);
  useEffect(() => {
    if (textSearch === "" && tags.length === 0) return;
    const timer = setTimeout(() => {
      const ids = searchLibrary(recipeSearchIndex, textSearch, tags);
      startTransition(() => setResult(ids));
    }, searchDelayMs);
    return () => clearTimeout(timer);
  }, [textSearch, tagsKey, version]); // the tags by content
  return result;
};
