import type { RecipeSummary } from "../../data";
import { escapeForPattern } from "../../ingredients";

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

// One pattern per keyword list tests a text in one pass; the seasons' lists are constants, so each is compiled once.
const patterns = new WeakMap<ReadonlyArray<string>, RegExp>();
const keywordPattern = (keywords: ReadonlyArray<string>): RegExp => {
  let pattern = patterns.get(keywords);
  if (!pattern) {
    pattern = new RegExp(keywords.map((keyword) => escapeForPattern(keyword.toLowerCase())).join("|"));
    patterns.set(keywords, pattern);
  }
  return pattern;
};

/** Plain containment: "pea" also matches 'peanut'. */
export const recipeMatchesKeywords = (recipe: RecipeSummary, keywords: ReadonlyArray<string>): boolean =>
  keywords.length > 0 && keywordPattern(keywords).test(recipeSearchText(recipe));
