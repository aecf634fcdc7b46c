import { appDatabase } from "../data/appDatabase";
import { recipeIdsQuery } from "../data/recipeQueries";
import { categoriesQuery, noCategoryId, recipeIdsInCategoryQuery } from "../categories/categoryQueries";

/**
 * Asks for what the recipes screen and its frame read before their first
 * cards, all in the store's first message. Asked as they render, each one
 * waited for the one before and the later ones queued in the database worker
 * behind the whole search feed, which held the first cards back by most of a
 * second in the desktop window.
 */
export const loadRecipesScreenQueries = (): void => {
  for (const query of [recipeIdsQuery(appDatabase), categoriesQuery(appDatabase), recipeIdsInCategoryQuery(appDatabase, noCategoryId)])
    void appDatabase.loadQuery(query);
};
