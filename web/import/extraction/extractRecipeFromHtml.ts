import type { ExtractedRecipe, ExtractionSource, RecipeExtractionResult } from "./extractedRecipe";
import { extractHeuristicRecipe } from "./heuristicRecipe";
import { extractJsonLdRecipe } from "./jsonLdRecipe";
import { extractMicrodataRecipe } from "./microdataRecipe";

const extractors: ReadonlyArray<readonly [ExtractionSource, (document: Document) => ExtractedRecipe | undefined]> = [
  ["jsonld", extractJsonLdRecipe],
  ["microdata", extractMicrodataRecipe],
  ["heuristic", extractHeuristicRecipe],
];

/** One recipe from a page's HTML: structured data first, then microdata, then the page's structure. */
export const extractRecipeFromHtml = (html: string): RecipeExtractionResult => {
  let document: Document;
  try {
    document = new DOMParser().parseFromString(html, "text/html");
  } catch {
    return { success: false, error: "Failed to parse HTML" };
  }
  if (document.querySelector("parsererror")) return { success: false, error: "Failed to parse HTML" };
  try {
    for (const [source, extract] of extractors) {
      const data = extract(document);
      if (data) return { success: true, data, source };
    }
  } catch (error) {
    return { success: false, error: (error instanceof Error && error.message) || "Unknown error" };
  }
  return { success: false, error: "Could not extract recipe data from this page" };
};
