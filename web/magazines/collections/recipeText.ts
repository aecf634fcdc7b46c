import type { RecipeSummary } from "../../data";

// Summaries are replaced, not changed, when a recipe changes, so each one's text is made once.
const texts = new WeakMap<RecipeSummary, string>();

/** Title, tags and ingredient lines in lower case: the text keywords and queries look in. */
export const recipeSearchText = (recipe: RecipeSummary): string => {
  let text = texts.get(recipe);
  if (text === undefined) {
    text = [recipe.title, ...recipe.tags, ...recipe.ingredients].join(" ").toLowerCase();
    texts.set(recipe, text);
  }
  return text;
};

/** Plain containment: "pea" also matches 'peanut'. */
export const recipeMatchesKeywords = (recipe: RecipeSummary, keywords: ReadonlyArray<string>): boolean => {
  const text = recipeSearchText(recipe);
  return keywords.some((keyword) => text.includes(keyword.toLowerCase()));
};
