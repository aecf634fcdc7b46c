import { RequiredText, String as StringType } from "../store";
import {
  appDatabase,
  asRecipeId,
  insertIngredientLines,
  insertRecipeTags,
  storedRecipeIds,
  type AppDatabase,
  type RecipeId,
} from "../data";
import { findOrCreateCategories, linkRecipeToCategory } from "../categories";
import { resizeImageUrlToJpeg } from "../pictures";
import type { ImportOptions } from "../preferences";
import type { ImportedRecipe } from "./importTypes";
import { directionsToMethodHtml, titleText, trimRecipeWordFromTitle } from "./importedText";

type RecipeStore = Pick<AppDatabase, "insert" | "createQuery" | "loadQuery">;

interface InsertDeps {
  readonly db: RecipeStore;
  readonly resizeImage: (address: string) => Promise<string>;
}

const pageDeps = (): InsertDeps => ({ db: appDatabase, resizeImage: resizeImageUrlToJpeg });

/** A recipe handed to the store; `stored` settles once its batch was committed (true) or refused. */
export interface WrittenRecipe {
  readonly id: RecipeId;
  readonly stored: Promise<boolean>;
}

const orNull = (value: string | undefined) => (value ? value : null);

/**
 * Writes one imported recipe with its lines, tags and photo as one store
 * batch, so it is stored whole or not at all; nothing when it cannot be
 * written.
 */
export const writeImportedRecipe = async (
  recipe: ImportedRecipe,
  options: ImportOptions,
  { db, resizeImage }: InsertDeps = pageDeps(),
  alongside?: () => void,
): Promise<WrittenRecipe | undefined> => {
  try {
    const text = titleText(recipe.title ?? "");
    const title = options.trimRecipeName ? trimRecipeWordFromTitle(text) : text;
    if (!RequiredText.is(title)) {
      console.error("Invalid title:", title);
      return undefined;
    }
    const method = directionsToMethodHtml(recipe.directions ?? "");
    if (!StringType.is(method)) {
      console.error("Invalid method");
      return undefined;
    }
    // The photo is made first, so every row below is written in this one task.
    let image: string | undefined;
    if (recipe.imageData) {
      try {
        image = await resizeImage(`data:image/jpeg;base64,${recipe.imageData}`);
      } catch (error) {
        console.warn("Failed to compress image for recipe:", title, error);
      }
    }
    // The file's categories become categories too (besides tags), matched by name ignoring case.
    const categoryIds = await findOrCreateCategories(db, recipe.categories);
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
    const id = asRecipeId(inserted.value.id);
    insertIngredientLines(db, id, recipe.ingredients);
    insertRecipeTags(db, id, recipe.categories);
    for (const categoryId of categoryIds) linkRecipeToCategory(db, id, categoryId);
    if (image !== undefined && StringType.is(image)) db.insert("images", { relation: "recipes", relationId: id, image, sortOrder: 0 });
    alongside?.();
    return { id, stored: storedRecipeIds(db, [id]).then((stored) => stored.has(id), () => false) };
  } catch (error) {
    console.error("Error inserting recipe:", error);
    return undefined;
  }
};

/** Stores one imported recipe; its id once committed, nothing when it was not stored. */
export const insertImportedRecipe = async (
  recipe: ImportedRecipe,
  options: ImportOptions,
  deps: InsertDeps = pageDeps(),
): Promise<RecipeId | undefined> => {
  const written = await writeImportedRecipe(recipe, options, deps);
  return written && (await written.stored) ? written.id : undefined;
};
