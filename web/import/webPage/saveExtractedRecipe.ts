import { appDatabase, asRecipeId, insertIngredientLines, insertRecipeTags, type AppDatabase, type RecipeId } from "../../data";
import { sanitizeMethodHtml } from "../../method";
import { resizeImageUrlToJpeg } from "../../pictures";
import { String as StringType } from "../../store";
import type { ExtractedRecipe } from "../extraction/extractedRecipe";
import { loadImportRatingsSetting, loadTrimRecipeFromNameSetting } from "../../preferences";
import { titleText, trimRecipeWordFromTitle } from "../importedText";
import { shellFetch, type ShellResponse } from "./shellFetch";

export interface WebImportDeps {
  readonly db: Pick<AppDatabase, "insert">;
  readonly fetchPage: (url: string) => Promise<ShellResponse>;
  readonly resizeImage: (address: string) => Promise<string>;
}

const pageDeps = (): WebImportDeps => ({ db: appDatabase, fetchPage: shellFetch, resizeImage: resizeImageUrlToJpeg });

const orNull = (value: string | undefined) => value || null;

const dataAddress = (bytes: Uint8Array<ArrayBuffer>, type: string): Promise<string> =>
  new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("Failed to read file"));
    reader.readAsDataURL(new Blob([bytes], { type }));
  });

const pictureAddress = async (address: string, fetchPage: WebImportDeps["fetchPage"]): Promise<string> => {
  if (address.startsWith("data:")) return address;
  const response = await fetchPage(address);
  if (!response.ok) {
    response.discard();
    throw new Error(`HTTP ${response.status}`);
  }
  return dataAddress(await response.bytes(), response.contentType);
};

/** Fetches the pictures one after another; one that fails is skipped and keeps its place in the order. */
const downloadRecipeImages = async (
  recipeId: RecipeId,
  addresses: readonly string[],
  deps: WebImportDeps = pageDeps(),
): Promise<void> => {
  for (const [sortOrder, address] of addresses.entries()) {
    try {
      const image = await deps.resizeImage(await pictureAddress(address, deps.fetchPage));
      if (StringType.is(image)) deps.db.insert("images", { relation: "recipes", relationId: recipeId, image, sortOrder });
    } catch {
      // A picture that cannot be fetched or read leaves the recipe without it.
    }
  }
};

/** Stores a recipe from a web page; its pictures follow on their own. */
export const saveExtractedRecipe = (
  recipe: ExtractedRecipe,
  sourceUrl?: string,
  deps: WebImportDeps = pageDeps(),
): RecipeId => {
  const titled = titleText(recipe.title ?? "") || "Imported Recipe";
  const title = loadTrimRecipeFromNameSetting() ? trimRecipeWordFromTitle(titled) : titled;
  const inserted = deps.db.insert("recipes", {
    title,
    description: orNull(recipe.description),
    method: sanitizeMethodHtml(recipe.instructions ?? ""),
    rating: loadImportRatingsSetting() ? (recipe.rating ?? 0) : 0,
    url: orNull(sourceUrl),
    prepTime: orNull(recipe.prepTime),
    cookTime: orNull(recipe.cookTime),
    totalTime: orNull(recipe.totalTime),
    servings: orNull(recipe.servings),
  });
  if (!inserted.ok) throw new Error("Failed to create recipe");
  const recipeId = asRecipeId(inserted.value.id);
  insertIngredientLines(deps.db, recipeId, recipe.ingredients);
  insertRecipeTags(deps.db, recipeId, recipe.categories);
  if (recipe.images.length > 0) void downloadRecipeImages(recipeId, recipe.images, deps);
  return recipeId;
};
