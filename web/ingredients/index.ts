export type { ParsedIngredient } from "./types";
export {
  fractionFormatOrder, fractionGlyphs, gluedUnits, unitAliases, unitDefinitions, unitPlurals,
} from "./unitTables";
export { normalizeUnit, pluralizeUnit, toSiQuantity } from "./units";
export { formatQuantity } from "./formatQuantity";
export { escapeForPattern } from "./text";
export { parseIngredientLine, parseLineFoods } from "./parseIngredientLine";
export { readLineAmounts, type WrittenMeasure } from "./lineAmounts";
export { isGroceryLine } from "./lineShapes";
export { labelledFoods } from "./labelLines";
export { formatMergedQuantity, mergeParsedIngredients, writtenPieces } from "./mergeQuantities";
export {
  ingredientNameSynonyms, nameMatchStopWords, normalizeIngredientName, singularSuffixRules, singularize,
} from "./nameKey";
export { groupSimilarItems, ingredientNamesMatch, levenshteinDistance, mergedFoodName, nameSimilarity } from "./nameMatching";
export { foodForm, formKey, fruitOfPart } from "./foodForms";
