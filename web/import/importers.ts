import type { ImportProvider } from "./importTypes";

export interface RecipeImporter {
  readonly type: ImportProvider;
  readonly name: string;
  readonly supportedExtensions: readonly string[];
}

export const PaprikaImporter: RecipeImporter = {
  type: "paprika",
  name: "Paprika Recipe Manager",
  supportedExtensions: [".paprikarecipes", ".paprikarecipe"],
};

export const importerRegistry: ReadonlyMap<ImportProvider, RecipeImporter> = new Map([["paprika", PaprikaImporter]]);

export const canHandle = (importer: RecipeImporter, file: { readonly name: string }): boolean =>
  findExtension(importer, file.name);

const findExtension = (importer: RecipeImporter, name: string) =>
  importer.supportedExtensions.some((extension) => name.toLowerCase().endsWith(extension));

/** The importer for a file from the page (drop or file input). */
export const findImporterForFile = (file: { readonly name: string }): ImportProvider | undefined =>
  [...importerRegistry.values()].find((importer) => canHandle(importer, file))?.type;

/** The importer for a file name (a file from the native panel). */
export const findImporterByExtension = (fileName: string): ImportProvider | undefined =>
  [...importerRegistry.values()].find((importer) => findExtension(importer, fileName))?.type;

export const supportedImportExtensions = (): string[] =>
  [...importerRegistry.values()].flatMap((importer) => importer.supportedExtensions);
