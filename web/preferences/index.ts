export {
  clearCookingState, loadCookingStep, loadInlineUnitsSetting, saveCookingState, saveInlineUnitsSetting,
} from "./cookingState";
export {
  loadImportOptions,
  loadImportRatingsSetting,
  loadTrimRecipeFromNameSetting,
  saveImportRatingsSetting,
  saveTrimRecipeFromNameSetting,
  type ImportOptions,
} from "./importSettings";
