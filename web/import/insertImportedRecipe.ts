import { RequiredText, String as StringType } from "../store";
import { appDatabase, asRecipeId, type AppDatabase, type RecipeId } from "../data";
import { resizeImageUrlToJpeg } from "../pictures";
import type { ImportOptions } from "./importSettings";
import type { ImportedRecipe } from "./importTypes";
import { directionsToMethodHtml, trimRecipeWordFromTitle } from "./recipeText";

export type RecipeStore = Pick<AppDatabase, "insert">;

export interface InsertDeps {
  readonly db: RecipeStore;
  readonly resizeImage: (address: string) => Promise<string>;
}

const orNull = (value: string | undefined) => (value ? value : null);

/** Stores one imported recipe with its lines, tags and photo; nothing when it cannot be stored. */
export const insertImportedRecipe = async (
  recipe: ImportedRecipe,
  options: ImportOptions,
  { db, resizeImage }: InsertDeps = { db: appDatabase, resizeImage: resizeImageUrlToJpeg },
): Promise<RecipeId | undefined> => {
  try {
    const title = options.trimRecipeName ? trimRecipeWordFromTitle(recipe.title ?? "") : recipe.title;
    if (!RequiredText.is(title)) {
      console.error("Invalid title:", title);
      return undefined;
    }
    const method = directionsToMethodHtml(recipe.directions ?? "");
    if (!StringType.is(method)) {
      console.error("Invalid method");
      return undefined;
    }
    // The photo is made first, so the recipe's rows all go to the store in one batch.
    let image: string | undefined;
    if (recipe.imageData) {
      try {
        image = await resizeImage(`data:image/jpeg;base64,${recipe.imageData}`);
      } catch (error) {
        console.warn("Failed to compress image for recipe:", title, error);
      }
    }
    const inserted = db.insert("recipes", {
      title,
      description: orNull(recipe.description),
      method,
      rating: options.importRatings ? recipe.rating : 0,
      cookTime: orNull(recipe.cookTime),
      prepTime: orNull(recipe.prepTime),
      totalTime: orNull(recipe.totalTime),
      url: orNull(recipe.sourceUrl),
    });
    if (!inserted.ok) {
      console.error("Failed to insert recipe:", inserted.error);
      return undefined;
    }
    const recipeId = asRecipeId(inserted.value.id);
    for (const item of recipe.ingredients) if (RequiredText.is(item)) db.insert("ingredients", { recipeId, item });
    for (const tag of recipe.categories) if (RequiredText.is(tag)) db.insert("recipeTags", { recipeId, tag });
    if (image !== undefined && StringType.is(image)) db.insert("images", { relation: "recipes", relationId: recipeId, image, sortOrder: 0 });
    return recipeId;
  } catch (error) {
    console.error("Error inserting recipe:", error);
    return undefined;
  }
};
