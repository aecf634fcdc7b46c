export * from "./schema";
export * from "./vocabularies";
export * from "./relayUrl";
export * from "./storeErrorLog";
export * from "./appDatabase";
export * from "./restoreFromMnemonic";
export * from "./recipeDetail";
export * from "./recipeLines";
export * from "./storedRecipes";
export * from "./recipeQueries";
export * from "./recipeOperations";
export * from "./recipeHooks";
export * from "./recipeSummary";
export {
  createRecipeSearch,
  searchedFields,
  type RecipeSearchIndex,
  type SearchIndexProgress,
  type SearchSuggestions,
} from "./recipeSearchIndex";
export * from "./searchIndexSync";
export * from "./recipeSearch";
export * from "./viewport";
export * from "./syncCode";
export * from "./syncStatus";
export * from "./strayRows";
export * from "./pendingSaves";
export * from "./fieldLimits";
export * from "./checkedUpdate";
export * from "./importRuns";
