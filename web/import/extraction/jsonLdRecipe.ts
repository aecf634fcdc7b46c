import type { ExtractedRecipe } from "./extractedRecipe";
import { decodeHtmlText, ingredientLineText, scaledRating } from "./htmlText";
import { instructionsToHtml } from "./instructionsHtml";
import { isoDurationToText } from "./isoDuration";

type JsonObject = Record<string, unknown>;

const isObject = (value: unknown): value is JsonObject => typeof value === "object" && value !== null && !Array.isArray(value);

const candidates = (document: Document): unknown[] =>
  [...document.querySelectorAll('script[type="application/ld+json"]')].flatMap((script) => {
    let value: unknown;
    try {
      value = JSON.parse(script.textContent ?? "");
    } catch {
      return [];
    }
    if (isObject(value) && "@graph" in value) {
      const graph = value["@graph"];
      return Array.isArray(graph) ? graph : [graph];
    }
    return Array.isArray(value) ? value : [value];
  });

const isRecipe = (item: unknown): item is JsonObject => {
  if (!isObject(item)) return false;
  const type = item["@type"];
  return type === "Recipe" || (Array.isArray(type) && type.includes("Recipe"));
};

/** A property that must hold text; other kinds end the extraction with a message. */
const text = (value: unknown, property: string): string => {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  throw new TypeError(`Unexpected value for ${property} in the page's recipe data`);
};

const texts = (value: unknown, property: string): string[] =>
  value === undefined || value === null ? [] : Array.isArray(value) ? value.map((item) => text(item, property)) : [text(value, property)];

const optional = (value: unknown, property: string): string | undefined =>
  value === undefined || value === null ? undefined : decodeHtmlText(text(value, property));

const images = (value: unknown): string[] => {
  const url = (item: unknown) => (isObject(item) && typeof item["url"] === "string" && item["url"] ? [item["url"]] : []);
  if (typeof value === "string") return [value];
  if (Array.isArray(value)) return value.flatMap((item) => (typeof item === "string" ? [item] : url(item)));
  return url(value);
};

const author = (value: unknown): string | undefined => {
  if (typeof value === "string") return decodeHtmlText(value);
  if (isObject(value) && typeof value["name"] === "string") return decodeHtmlText(value["name"]);
  return undefined;
};

const duration = (recipe: JsonObject, property: string, fallback?: string): string | undefined => {
  const value = recipe[property] ?? (fallback ? recipe[fallback] : undefined);
  return value === undefined || value === null ? undefined : isoDurationToText(text(value, property));
};

const servings = (value: unknown): string | undefined => {
  if (value === undefined || value === null) return undefined;
  let chosen: string;
  if (Array.isArray(value)) {
    if (value.length === 0) return undefined;
    chosen = value.map(String).reduce((longest, item) => (item.length > longest.length ? item : longest));
  } else chosen = String(value);
  return chosen.trim() || undefined;
};

const categories = (recipe: JsonObject): string[] => {
  const keywords = recipe["keywords"];
  const all = [
    ...texts(recipe["recipeCategory"], "recipeCategory"),
    ...texts(recipe["recipeCuisine"], "recipeCuisine"),
    ...(typeof keywords === "string" ? keywords.split(",") : texts(keywords, "keywords")),
  ];
  return [...new Set(all.map((item) => decodeHtmlText(item.trim())).filter((item) => item !== ""))];
};

const leadingNumber = (value: unknown): number => (typeof value === "number" ? value : typeof value === "string" ? parseFloat(value) : NaN);

const rating = (value: unknown): number => {
  if (!isObject(value)) return 0;
  const best = value["bestRating"] === undefined ? 5 : leadingNumber(value["bestRating"]);
  return scaledRating(leadingNumber(value["ratingValue"]), best);
};

/** The page's first schema.org Recipe in JSON-LD, `@graph` lists included. */
export const extractJsonLdRecipe = (document: Document): ExtractedRecipe | undefined => {
  const recipe = candidates(document).find(isRecipe);
  if (!recipe) return undefined;
  return {
    title: recipe["name"] === undefined ? "Untitled Recipe" : decodeHtmlText(text(recipe["name"], "name")),
    description: optional(recipe["description"], "description"),
    images: images(recipe["image"]),
    author: author(recipe["author"]),
    prepTime: duration(recipe, "prepTime", "performTime"),
    cookTime: duration(recipe, "cookTime"),
    totalTime: duration(recipe, "totalTime"),
    servings: servings(recipe["recipeYield"]),
    ingredients: texts(recipe["recipeIngredient"], "recipeIngredient").map(ingredientLineText),
    instructions: instructionsToHtml(recipe["recipeInstructions"]),
    categories: categories(recipe),
    rating: rating(recipe["aggregateRating"]),
  };
};
