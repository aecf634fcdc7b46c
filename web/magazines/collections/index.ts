export { autoMagazines, autoMagazinesInSlices, createMagazineSorter, seasonalMagazines, timeBasedMagazines, type GeneratedMagazine } from "./autoMagazines";
export { firstTimeMinutes, parseTimeMinutes } from "./parseTimeMinutes";
export { recipeMatchesKeywords, recipeSearchText } from "./recipeSearchText";
export {
  matchesSmartCriteria, maxTimeOptions, parseSmartCriteria, smartCriteriaJson, type SmartCriteria,
} from "./smartCriteria";
