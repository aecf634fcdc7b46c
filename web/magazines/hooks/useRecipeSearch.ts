/** The live search of the smart-magazine dialog, over the full-text index. */
import { useCallback, useEffect, useMemo, useState } from "react";
import {
  allRecipeSummaries, allRecipeTags, searchRecipes, searchSuggestions, type RecipeSummary, type SearchSuggestions,
} from "../../data";

interface RecipeSearchOptions {
  readonly query?: string;
  readonly tags?: ReadonlyArray<string>;
  readonly minRating?: number;
  readonly limit?: number;
  readonly debounceMs?: number;
}

interface RecipeSearchState {
  readonly results: ReadonlyArray<RecipeSummary>;
  readonly isLoading: boolean;
  readonly suggestions: SearchSuggestions;
  readonly allTags: ReadonlyArray<string>;
  readonly search: (query: string) => void;
  readonly setTags: (tags: ReadonlyArray<string>) => void;
  readonly setMinRating: (minRating: number | undefined) => void;
  readonly clearSearch: () => void;
}

const emptyLibraryRetryMs = 500;

export const useRecipeSearch = (options: RecipeSearchOptions = {}): RecipeSearchState => {
  const { limit = 50, debounceMs = 150 } = options;
  const [ownQuery, search] = useState("");
  const [ownTags, setTags] = useState<ReadonlyArray<string>>([]);
  const [ownMinRating, setMinRating] = useState<number | undefined>(undefined);
  const query = options.query ?? ownQuery;
  const tags = options.tags ?? ownTags;
  const minRating = options.minRating ?? ownMinRating;

  const [searchedQuery, setSearchedQuery] = useState(query);
  const [isLoading, setLoading] = useState(false);
  useEffect(() => {
    if (query === searchedQuery) return;
    setLoading(true);
    const timer = setTimeout(() => {
      setSearchedQuery(query);
      setLoading(false);
    }, debounceMs);
    return () => clearTimeout(timer);
  }, [query, debounceMs]); // eslint-disable-line react-hooks/exhaustive-deps -- only a new query starts a wait

  // Opened before the library has loaded: look again until it has.
  const [libraryReady, setLibraryReady] = useState(() => allRecipeSummaries().length > 0);
  useEffect(() => {
    if (libraryReady) return;
    const timer = setInterval(() => {
      if (allRecipeSummaries().length > 0) setLibraryReady(true);
    }, emptyLibraryRetryMs);
    return () => clearInterval(timer);
  }, [libraryReady]);

  const tagsKey = JSON.stringify(tags);
  const results = useMemo(
    () => searchRecipes({
      query: searchedQuery, limit, suggest: true,
      ...(tags.length > 0 ? { tags } : {}),
      ...(minRating !== undefined ? { minRating } : {}),
    }),
    // the tags by content; the library is read again once it has loaded
    [searchedQuery, tagsKey, minRating, limit, libraryReady], // eslint-disable-line react-hooks/exhaustive-deps
  );
  // The library is read again once it has loaded.
  const suggestions = useMemo(() => searchSuggestions(query, 5), [query, libraryReady]); // eslint-disable-line react-hooks/exhaustive-deps
  const allTags = useMemo(() => allRecipeTags(), [libraryReady]); // eslint-disable-line react-hooks/exhaustive-deps

  const clearSearch = useCallback(() => {
    search("");
    setTags([]);
    setMinRating(undefined);
  }, []);

  return { results, isLoading, suggestions, allTags, search, setTags, setMinRating, clearSearch };
};
