// The key made here is stored with grocery items and aisle choices: any change to these
// tables or steps changes stored keys, so they stay exactly as they are.

/** Suffix replacements of `singularize`, tried in order; the first that ends the word applies once. */
export const singularSuffixRules: ReadonlyArray<readonly [suffix: string, replacement: string]> = Object.freeze([
  ["ies", "y"],
  ["ves", "f"],
  ["oes", "o"],
  ["es", ""],
  ["s", ""],
] as const);

const irregularPlurals: ReadonlyMap<string, string> = new Map([
  ["leaves", "leaf"], ["halves", "half"], ["selves", "self"], ["children", "child"], ["geese", "goose"],
  ["teeth", "tooth"], ["feet", "foot"], ["mice", "mouse"], ["dice", "die"],
]);

/** Words that never count in a key. */
export const nameMatchStopWords: ReadonlySet<string> = new Set([
  "a", "an", "the", "of", "for", "with", "and", "or", "fresh", "dried", "frozen", "canned", "chopped", "diced",
  "sliced", "minced", "crushed", "ground", "whole", "large", "medium", "small", "thin", "thick", "finely",
  "coarsely", "optional", "to", "taste", "room", "temperature",
]);

/** Replacements of a finished (sorted) key. */
export const ingredientNameSynonyms: ReadonlyMap<string, string> = new Map([
  ["bell pepper", "pepper bell"],
  ["green pepper", "pepper green bell"],
  ["black pepper", "pepper black"],
  ["cayenne pepper", "pepper cayenne"],
  ["cheddar cheese", "cheese cheddar"],
  ["coconut oil", "oil coconut"],
  ["green onion", "onion green"],
]);

/** One word's singular, lower-cased; crude on purpose ('olives' gives 'olif'). */
export function singularize(word: string): string {
  const lower = word.toLowerCase();
  const irregular = irregularPlurals.get(lower);
  if (irregular !== undefined) return irregular;
  for (const [suffix, replacement] of singularSuffixRules) {
    if (lower.endsWith(suffix)) return lower.slice(0, lower.length - suffix.length) + replacement;
  }
  return lower;
}

const PARENTHESISED = /\([^)]*\)/g;
const NOT_KEY_CHARACTER = /[^\w\s-]/g;
const WHITESPACE = /\s+/;

/** The words of a name that count for matching, as written (lower case, not yet singular). */
export function ingredientNameWords(name: string): string[] {
  return name
    .toLowerCase()
    .trim()
    .replace(PARENTHESISED, "")
    .replace(NOT_KEY_CHARACTER, "")
    .split(WHITESPACE)
    .filter((word) => word !== "" && !nameMatchStopWords.has(word));
}

/** The matching key of an ingredient name: 'Red onions' and 'red onion, chopped' both give 'onion red'. */
export function normalizeIngredientName(name: string): string {
  const key = ingredientNameWords(name).map(singularize).sort().join(" ");
  return ingredientNameSynonyms.get(key) ?? key;
}
