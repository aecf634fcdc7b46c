/** One recipe read from an export file, before it is stored. */
export interface ImportedRecipe {
  readonly sourceId: string;
  readonly title: string;
  readonly directions: string;
  /** 0 to 10. */
  readonly rating: number;
  readonly sourceUrl?: string;
  readonly prepTime?: string;
  readonly cookTime?: string;
  readonly totalTime?: string;
  readonly ingredients: readonly string[];
  readonly categories: readonly string[];
  /** Base64 of a JPEG photo. */
  readonly imageData?: string;
  readonly description?: string;
  readonly servings?: string;
  readonly nutritionalInfo?: string;
}

export type ImportProgress =
  | { readonly phase: "extracting"; readonly total: number; readonly extracted: number; readonly currentFile?: string }
  | { readonly phase: "inserting"; readonly total: number; readonly inserted: number; readonly currentRecipe: string };

export type ImportProvider = "paprika";

export interface ImportWorkerRequest {
  readonly type: "extract_buffer";
  readonly buffer: ArrayBuffer;
  readonly fileName: string;
  readonly provider: string;
}

export type ImportWorkerEvent =
  | { readonly type: "progress"; readonly progress: ImportProgress }
  | { readonly type: "batch"; readonly recipes: readonly ImportedRecipe[] }
  /** An archive entry that could not be read was skipped; `entry` is its name. */
  | { readonly type: "skipped"; readonly entry: string; readonly reason: string }
  | { readonly type: "complete"; readonly totalRecipes: number }
  | { readonly type: "error"; readonly message: string };

export type PostImportEvent = (event: ImportWorkerEvent) => void;

export interface ImportResult {
  readonly success: boolean;
  readonly imported: number;
  readonly failed: number;
  readonly errors: readonly string[];
}
