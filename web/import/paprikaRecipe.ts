import type { ImportedRecipe } from "./importTypes";

const optionalText = (value: unknown): string | undefined =>
  value === undefined || value === null || value === "" ? undefined : String(value);

/** Lines of an ingredients text; "**" lines are section headings, not ingredients. */
export const ingredientLines = (text: string): string[] =>
  text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("**"));

/** One parsed recipe of a Paprika export as an `ImportedRecipe`. */
export const mapPaprikaRecipe = (raw: unknown): ImportedRecipe => {
  const recipe = (raw ?? {}) as Record<string, unknown>;
  if (typeof recipe["ingredients"] !== "string") throw new TypeError("Recipe has no ingredients text");
  const rating = Number(recipe["rating"]);
  const categories = recipe["categories"];
  const fields: ImportedRecipe = {
    sourceId: String(recipe["uid"] ?? ""),
    title: typeof recipe["name"] === "string" ? recipe["name"] : String(recipe["name"] ?? ""),
    directions: typeof recipe["directions"] === "string" ? recipe["directions"] : "",
    rating: Number.isFinite(rating) && rating > 0 ? rating * 2 : 0,
    ingredients: ingredientLines(recipe["ingredients"]),
    categories: Array.isArray(categories) ? categories.map(String) : [],
    sourceUrl: optionalText(recipe["source_url"]),
    prepTime: optionalText(recipe["prep_time"]),
    cookTime: optionalText(recipe["cook_time"]),
    totalTime: optionalText(recipe["total_time"]),
    imageData: optionalText(recipe["photo_data"]),
    description: optionalText(recipe["description"]),
    servings: optionalText(recipe["servings"]),
    nutritionalInfo: optionalText(recipe["nutritional_info"]),
  };
  // Absent fields stay absent, so a recipe crosses to the page without empty keys.
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined)) as unknown as ImportedRecipe;
};
