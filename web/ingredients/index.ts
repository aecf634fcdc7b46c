export type { MergedQuantity, ParsedIngredient, SiQuantity, SiUnit, UnitCategory, UnitDefinition } from "./types";
export {
  fractionFormatOrder, fractionGlyphs, gluedUnits, unitAliases, unitDefinitions, unitPlurals,
} from "./unitTables";
export { normalizeUnit, pluralizeUnit, toSiQuantity } from "./units";
export { formatQuantity } from "./formatQuantity";
export { escapeForPattern } from "./text";
export { parseIngredientLine } from "./parseIngredientLine";
export { readLineAmounts, type LineAmounts, type WrittenMeasure, type WrittenUnit } from "./lineAmounts";
export { isGroceryLine } from "./lineShapes";
export { formatMergedQuantity, mergeParsedIngredients, writtenPieces, type WrittenPiece } from "./mergeQuantities";
export {
  ingredientNameSynonyms, nameMatchStopWords, normalizeIngredientName, singularSuffixRules, singularize,
} from "./nameKey";
export { groupSimilarItems, ingredientNamesMatch, levenshteinDistance, nameSimilarity } from "./nameMatching";
