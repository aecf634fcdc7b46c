import { marked } from "marked";
import { sanitizeMethodHtml } from "../method";

/**
 * A title's text: markup some exports carry in titles dropped, character
 * references decoded, runs of white space made one space. The parse is inert.
 */
export const titleText = (title: string): string => {
  if (!/[<&]/.test(title)) return title;
  // Line breaks and block ends separate words that would otherwise run together.
  const spaced = title.replace(/<(br|\/(p|div|h[1-6]|li))\b[^>]*>/gi, " $&");
  const { body } = new DOMParser().parseFromString(spaced, "text/html");
  for (const hidden of body.querySelectorAll("script, style, template")) hidden.remove();
  return (body.textContent ?? "").replace(/\s+/g, " ").trim();
};

/** The title without a leading "Recipe:" or a trailing "recipe"; never empty when the title was not. */
export const trimRecipeWordFromTitle = (title: string): string => {
  const trimmed = title.trim();
  const result = trimmed
    .replace(/^recipe\s*[-:–—]\s*/i, "")
    .replace(/\s*[-:–—]?\s*recipe\s*$/i, "")
    .trim();
  return result || trimmed;
};

const normalizeLineEndings = (text: string, ending = "\n"): string => text.replace(/\r\n|\r|\n/g, ending);

/** Plain-text directions as method HTML: every line its own paragraph, Markdown read, the result cleaned. */
export const directionsToMethodHtml = (directions: string): string => {
  const markdown = normalizeLineEndings(directions).replace(/\n/g, "\n\n");
  return sanitizeMethodHtml(marked.parse(markdown, { async: false, gfm: true, breaks: false }));
};
