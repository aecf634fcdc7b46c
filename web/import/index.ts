export { runFileImport } from "./runFileImport";
export { ImportRecipesDialog } from "./components/ImportRecipesDialog";
export { ImportFromUrlDialog } from "./components/ImportFromUrlDialog";
export { ImportPage } from "./ImportPage";
export { importUnderWay, stopImportsUnderWay, type ImportUnderWay } from "./importUnderWay";
export { stoppedImportText, takeStoppedImports } from "./stoppedImports";
