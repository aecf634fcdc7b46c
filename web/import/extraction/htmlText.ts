import { escapeHtml } from "../../method";

const TAG = /<[a-z/!]/i;

/** Character references decoded and tags dropped; the parse is inert. */
export const decodeHtmlText = (text: string): string => {
  if (!text.includes("&") && !TAG.test(text)) return text;
  return new DOMParser().parseFromString(text, "text/html").body.textContent ?? "";
};

/**
 * An ingredient line as a cook reads it: pages write '<sup>1</sup>⁄<sub>2</sub> cup' and wrap
 * names in links; the fraction slash becomes the slash that amounts are read with.
 */
export const ingredientLineText = (text: string): string => withPlainSlash(decodeHtmlText(text));

/** The fraction slash of '1⁄2' as the plain slash that amounts are read with. */
export const withPlainSlash = (text: string): string => text.replace(/\u2044/g, "/");

/** Trimmed non-empty texts as one numbered list, or "" when none remain. */
export const stepListHtml = (texts: readonly string[]): string => {
  const steps = texts.map((text) => text.trim()).filter((text) => text !== "");
  return steps.length === 0 ? "" : `<ol>${steps.map((step) => `<li><p>${escapeHtml(step)}</p></li>`).join("")}</ol>`;
};

/** Plain text as escaped paragraphs, one per run of lines. */
export const paragraphsHtml = (text: string): string =>
  text
    .split(/[\r\n]+/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "")
    .map((piece) => `<p>${escapeHtml(piece)}</p>`)
    .join("");

/** A rating out of `best` on the 0..10 scale; 0 when either is not a usable number. */
export const scaledRating = (value: number, best: number): number =>
  Number.isFinite(value) && Number.isFinite(best) && best > 0 ? Math.round((value / best) * 10) : 0;
