import type { ExtractedRecipe } from "../extraction/extractedRecipe";
import { extractRecipeFromHtml } from "../extraction/extractRecipeFromHtml";
import { shellFetch } from "./shellFetch";

/** The recipe on the page at the address, or nothing. Any status is searched: a 404 page may still hold the recipe. */
export const fetchRecipeFromUrl = async (url: string, fetchPage = shellFetch): Promise<ExtractedRecipe | undefined> => {
  try {
    const result = extractRecipeFromHtml(await (await fetchPage(url)).text());
    return result.success ? result.data : undefined;
  } catch {
    return undefined;
  }
};
