import type { ExtractedRecipe } from "./extractedRecipe";
import { decodeHtmlText, scaledRating, stepListHtml, withPlainSlash } from "./htmlText";
import { isoDurationToText } from "./isoDuration";

const withProp = (root: Element, property: string) => [...root.querySelectorAll(`[itemprop="${property}"]`)];

const attribute = (element: Element, name: string) => {
  const value = element.getAttribute(name);
  return value ? value : undefined;
};

const single = (root: Element, property: string): string | undefined => {
  const element = root.querySelector(`[itemprop="${property}"]`);
  if (!element) return undefined;
  const content = attribute(element, "content");
  if (content) return decodeHtmlText(content);
  return attribute(element, "datetime") ?? attribute(element, "src") ?? element.textContent?.trim() ?? "";
};

const list = (root: Element, property: string): string[] =>
  withProp(root, property)
    .map((element) => {
      const content = attribute(element, "content");
      return content ? decodeHtmlText(content) : (element.textContent?.trim() ?? "");
    })
    .filter((value) => value !== "");

const duration = (root: Element, property: string, fallback?: string) => {
  const value = single(root, property) ?? (fallback ? single(root, fallback) : undefined);
  return isoDurationToText(value);
};

const instructions = (root: Element): string =>
  stepListHtml(
    withProp(root, "recipeInstructions").flatMap((element) => {
      const parts = withProp(element, "text");
      return parts.length > 0 ? parts.map((part) => part.textContent?.trim() ?? "") : [element.textContent?.trim() ?? ""];
    }),
  );

const rating = (root: Element): number => {
  const aggregate = root.querySelector('[itemprop="aggregateRating"]');
  if (!aggregate) return 0;
  const value = single(aggregate, "ratingValue");
  if (value === undefined) return 0;
  return scaledRating(Number(value), Number(single(aggregate, "bestRating") ?? "5"));
};

/** The page's first schema.org Recipe in microdata. */
export const extractMicrodataRecipe = (document: Document): ExtractedRecipe | undefined => {
  const root = document.querySelector('[itemtype*="Recipe"]');
  if (!root) return undefined;
  const title = single(root, "name");
  if (title === undefined) return undefined;
  const author = root.querySelector('[itemprop="author"]');
  const ingredients = list(root, "recipeIngredient");
  const keywords = (single(root, "keywords") ?? "").split(",").map((item) => item.trim());
  return {
    title,
    description: single(root, "description"),
    images: [
      ...new Set(
        withProp(root, "image")
          .map((element) => element.getAttribute("content") ?? element.getAttribute("src") ?? element.getAttribute("href") ?? "")
          .filter((value) => value !== ""),
      ),
    ],
    author: author ? (single(author, "name") ?? author.textContent?.trim()) : undefined,
    prepTime: duration(root, "prepTime", "performTime"),
    cookTime: duration(root, "cookTime"),
    totalTime: duration(root, "totalTime"),
    servings: single(root, "recipeYield"),
    ingredients: (ingredients.length > 0 ? ingredients : list(root, "ingredients")).map(withPlainSlash),
    instructions: instructions(root),
    categories: [
      ...new Set([...list(root, "recipeCategory"), ...list(root, "recipeCuisine"), ...keywords].filter((item) => item !== "")),
    ],
    rating: rating(root),
  };
};
