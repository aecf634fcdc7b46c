import { fractionGlyphs } from "./unitTables";

/** Character class body of the fraction characters that are read. */
export const GLYPH_CLASS = [...fractionGlyphs.keys()].join("");

/**
 * End of a word that also knows accented letters and combining marks
 * (`\b` counts 'é' as a non-letter even with the u flag). Needs the u flag.
 */
export const WORD_END = "(?![\\p{L}\\p{M}\\p{N}_])";

/** The text as a pattern that matches it literally. */
export const escapeForPattern = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Upper-cases the first character and keeps the rest unchanged. */
export function capitalize(text: string): string {
  const first = text.codePointAt(0);
  if (first === undefined) return text;
  const head = String.fromCodePoint(first);
  return head.toUpperCase() + text.slice(head.length);
}

const STARTS_WITH_QUANTITY = new RegExp(`^[0-9${GLYPH_CLASS}]`);

/** True for text that opens with a digit or a fraction character, i.e. with a quantity. */
export function startsWithQuantity(text: string): boolean {
  return STARTS_WITH_QUANTITY.test(text);
}

/**
 * A name without marks left over from the text around it: a bracket opened and never closed
 * (and what follows it), a bracket closed and never opened, and commas or semicolons at its
 * end ('Parmesan )', 'Parmesan Cheese (to taste', 'Beef,'). A name of nothing else stays.
 */
export function withoutStrayMarks(name: string): string {
  if (!/[(),;]/.test(name)) return name;
  let kept = "";
  const open: number[] = [];
  for (const char of name) {
    if (char === "(") open.push(kept.length);
    else if (char === ")") {
      if (open.pop() === undefined) continue;
    }
    kept += char;
  }
  if (open.length > 0) kept = kept.slice(0, open[0]);
  const clean = kept.replace(/[\s,;]+$/, "");
  return clean.trim() === "" ? name : clean;
}
