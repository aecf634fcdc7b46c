/** A recipe read from a web page, or posted by the browser extension. */
export interface ExtractedRecipe {
  readonly title: string;
  readonly description?: string;
  /** Absolute, relative as found, or data addresses, in page order. */
  readonly images: readonly string[];
  readonly author?: string;
  readonly prepTime?: string;
  readonly cookTime?: string;
  readonly totalTime?: string;
  readonly servings?: string;
  readonly ingredients: readonly string[];
  /** The method as HTML; may be empty. */
  readonly instructions: string;
  readonly categories: readonly string[];
  /** 0 to 10. */
  readonly rating: number;
}

export type ExtractionSource = "jsonld" | "microdata" | "heuristic";

export type RecipeExtractionResult =
  | { readonly success: true; readonly data: ExtractedRecipe; readonly source: ExtractionSource }
  | { readonly success: false; readonly error: string };
