/** The page's one recipe search, fed from `appDatabase` once started. */
import { appDatabase } from "./appDatabase";
import { createRecipeSearch } from "./recipeSearchIndex";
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
} = recipeSearch;

let started = false;

/** Starts the feed; called once at page start, later calls do nothing. */
export const startSearchIndexSync = (): void => {
  if (started) return;
  started = true;
  syncSearchIndex(appDatabase, recipeSearch);
};
