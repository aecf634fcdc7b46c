export * from "./schema";
export * from "./vocabularies";
export * from "./relayUrl";
export * from "./recipeSummary";
export * from "./recipeSearchIndex";
export * from "./viewport";
