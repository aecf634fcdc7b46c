export type { ImportedRecipe, ImportProgress, ImportResult, ImportWorkerEvent, ImportWorkerRequest } from "./importTypes";
export type { ExtractedRecipe, ExtractionSource, RecipeExtractionResult } from "./extraction/extractedRecipe";
export { extractRecipeFromHtml } from "./extraction/extractRecipeFromHtml";
export { isoDurationToText } from "./extraction/isoDuration";
export {
  findImporterByExtension,
  findImporterForFile,
  importerRegistry,
  PaprikaImporter,
  supportedImportExtensions,
  type RecipeImporter,
} from "./importers";
export { trimRecipeWordFromTitle, normalizeLineEndings } from "./recipeText";
export { runFileImport, createImportWorker } from "./runFileImport";
export { insertImportedRecipe } from "./insertImportedRecipe";
export { yieldToIdle } from "./yieldToIdle";
export { ImportRecipesDialog } from "./components/ImportRecipesDialog";
export { ImportFromUrlDialog } from "./components/ImportFromUrlDialog";
export { ImportPage } from "./ImportPage";
export { useImportPageFlow } from "./webPage/useImportPageFlow";
export { fetchRecipeFromUrl } from "./webPage/fetchRecipeFromUrl";
export { saveExtractedRecipe, downloadRecipeImages } from "./webPage/saveExtractedRecipe";
export { shellFetch } from "./webPage/shellFetch";
