import type { ImportProvider } from "./importTypes";

/** The export files the importer reads: a whole library, or one recipe. */
export const supportedImportExtensions: ReadonlyArray<string> = [".paprikarecipes", ".paprikarecipe"];

/** The importer for a file, by its name (a file from the page or from the native panel alike). */
export const importerForFile = (fileName: string): ImportProvider | undefined =>
  supportedImportExtensions.some((extension) => fileName.toLowerCase().endsWith(extension)) ? "paprika" : undefined;
