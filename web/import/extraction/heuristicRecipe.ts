import type { ExtractedRecipe } from "./extractedRecipe";
import { escapeHtml } from "../../method";
import { decodeHtmlText, paragraphsHtml, withPlainSlash } from "./htmlText";

const metaContent = (document: Document, selector: string) => document.querySelector(selector)?.getAttribute("content") ?? undefined;

const title = (document: Document): string => {
  const heading = document.querySelector("h1");
  const text = heading ? (heading.textContent?.trim() ?? "") : (metaContent(document, 'meta[property="og:title"]') ?? document.title);
  return decodeHtmlText(text);
};

const images = (document: Document): string[] => {
  const found = [metaContent(document, 'meta[property="og:image"]') ?? ""];
  for (const image of document.querySelectorAll('article img, [class*="recipe" i] img')) found.push(image.getAttribute("src") ?? "");
  return [...new Set(found.filter((src) => src !== ""))];
};

const ingredients = (document: Document): string[] => {
  const container = document.querySelector('[class*="ingredient" i], [id*="ingredient" i], ul');
  if (!container) return [];
  return [...container.querySelectorAll("li")]
    .map((item) => item.textContent?.trim() ?? "")
    .filter((text) => text !== "" && text.length < 200);
};

const instructions = (document: Document): string => {
  const container = document.querySelector(
    '[class*="instruction" i], [class*="direction" i], [class*="method" i], [class*="steps" i]',
  );
  if (!container) return "";
  const parts = [...container.querySelectorAll("li, p")];
  if (parts.length === 0) return paragraphsHtml(container.textContent?.trim() ?? "");
  const steps = parts.map((part) => part.textContent?.trim() ?? "").filter((text) => text !== "");
  return `<ol>${steps.map((step) => `<li><p>${escapeHtml(step)}</p></li>`).join("")}</ol>`;
};

/** A recipe guessed from the page's headings, lists and meta tags. */
export const extractHeuristicRecipe = (document: Document): ExtractedRecipe | undefined => {
  const name = title(document);
  if (!name) return undefined;
  const lines = ingredients(document);
  const method = instructions(document);
  if (lines.length === 0 && method === "") return undefined;
  const description =
    metaContent(document, 'meta[property="og:description"]') ?? metaContent(document, 'meta[name="description"]');
  return {
    title: name,
    description: description === undefined ? undefined : decodeHtmlText(description),
    images: images(document),
    ingredients: lines.map(withPlainSlash),
    instructions: method,
    categories: [],
    rating: 0,
  };
};
