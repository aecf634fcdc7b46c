/** The page's one recipe search, fed from `appDatabase` once started. */
import { appDatabase } from "./appDatabase";
import { recipeTextSearchQuery, storeSearchWords } from "./recipeQueries";
import { createRecipeSearch } from "./recipeSearchIndex";
import { asRecipeId, type RecipeId } from "./schema";
import { syncSearchIndex } from "./searchIndexSync";

const recipeSearch = createRecipeSearch();

export const {
  recipeSearchIndex,
  recipeSummaries,
  searchRecipes,
  searchSuggestions,
  allRecipeTags,
  allRecipeSummaries,
  getRecipeSummary,
  subscribeRecipeSummaries,
  recipeSummariesVersion,
  searchIndexProgress,
  subscribeSearchIndexProgress,
} = recipeSearch;

let libraryLoaded: Promise<void> | undefined;

/**
 * Starts the feed; called once at page start, later calls only give the same
 * promise, which settles once the whole library's first rows are in the page.
 */
export const startSearchIndexSync = (): Promise<void> => (libraryLoaded ??= syncSearchIndex(appDatabase, recipeSearch));

/**
 * The store's answer to a search, recipe ids by title: for screens while the
 * in-memory index does not yet cover the whole library.
 */
export const searchRecipeIdsInStore = async (
  text: string,
  tags: ReadonlyArray<string>,
  limit = 200,
): Promise<RecipeId[]> => {
  if (tags.length === 0 && storeSearchWords(text).length === 0) return [];
  const rows = await appDatabase.loadQuery(recipeTextSearchQuery(appDatabase, text, tags, limit));
  return rows.map((row) => asRecipeId(String(row["id"])));
};
