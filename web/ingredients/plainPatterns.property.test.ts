import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { extractIngredientNotes } from "./notes";
import { parseQuantity } from "./parseQuantity";
import { parseTrailingQuantity } from "./trailingQuantity";
import { fractionGlyphs } from "./unitTables";
import { normalizeUnit } from "./units";

// These readers differ from plain backtracking patterns in how they work (scanning by hand
// so that long lines stay linear) or in what they add (ranges read on); everywhere else
// they must agree with the plain patterns they stand for.

const notePiece = fc.constantFrom("(", ")", "_", " ", "  ", "\t", "a", "b c", "14 oz", "400g", "1.5 L", "400 grams", "x");
const noteText = fc.array(notePiece, { maxLength: 14 }).map((parts) => parts.join(""));

const SIZE = /^\d+(?:\.\d+)?\s*(?:oz|g|ml|l)(?![\p{L}\p{M}\p{N}_])/iu;

// Groups holding only whitespace give no note.
function plainNotes(text: string): { clean: string; notes: string[] } {
  const notes: string[] = [];
  const take = (_: string, inside: string, isParenthesised: boolean) => {
    const note = inside.trim();
    if (note !== "" && !(isParenthesised && SIZE.test(note))) notes.push(note);
    return " ";
  };
  const clean = text
    .replace(/\(([^)]+)\)/g, (group: string, inside: string) => take(group, inside, true))
    .trim()
    .replace(/_([^_]+)_/g, (group: string, inside: string) => take(group, inside, false))
    .replace(/\s+/g, " ")
    .trim();
  return { clean, notes };
}

/** True when no group opens inside another. */
function hasNoNesting(text: string): boolean {
  let open = false;
  for (const c of text) {
    if (c === "(") {
      if (open) return false;
      open = true;
    } else if (c === ")") open = false;
  }
  return true;
}

describe("extractIngredientNotes", () => {
  it("agrees with the plain patterns wherever groups do not nest", () => {
    fc.assert(
      fc.property(noteText.filter(hasNoNesting), (text) => {
        expect(extractIngredientNotes(text)).toEqual(plainNotes(text));
      }),
      { numRuns: 5000 },
    );
  });
});

const tailPiece = fc.constantFrom(
  " ", "  ", "\t", "a", "Flour", "2", "1,5", "0.5", "12", ",", ", sifted", "g", "L", "l", "cup", "cups", "tbsp", "tl", "x", "½", "¼", "-",
);
const tailText = fc.array(tailPiece, { minLength: 1, maxLength: 10 }).map((parts) => parts.join("").trim());

const PLAIN_AMOUNT = /^([\s\S]+?)\s+(\d+(?:[.,]\d+)?)\s*(tsp|tbsp|cup|g|kg|ml|l|oz|lb|tin|can|tl|el|dl|cl|tsk|spsk|msk)?(?:\s*,[\s\S]*)?$/i;
const PLAIN_GLYPH = /^([\s\S]+?)\s+([½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞])(?:\s*,[\s\S]*)?$/;

describe("parseTrailingQuantity", () => {
  it("agrees with the plain patterns on the shortest name", () => {
    fc.assert(
      fc.property(tailText, (line) => {
        const parsed = parseTrailingQuantity(line);
        if (/^[0-9½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞]/.test(line)) {
          expect(parsed).toBeUndefined();
          return;
        }
        const amount = PLAIN_AMOUNT.exec(line);
        const glyph = amount ? null : PLAIN_GLYPH.exec(line);
        const match = amount ?? glyph;
        if (!match) {
          expect(parsed).toBeUndefined();
          return;
        }
        // A name keeps no comma at its end ('Flour, 2').
        const written = (match[1] ?? "").trim();
        const name = written.replace(/[\s,;]+$/, "") || written;
        expect(parsed?.name.slice(1)).toBe(name.slice(1));
        if (amount) expect(parsed?.quantity).toBe(Number((amount[2] ?? "").replace(",", ".")));
        if (amount) expect(parsed?.unit).toBe(amount[3] === undefined ? undefined : normalizeUnit(amount[3]));
      }),
      { numRuns: 5000 },
    );
  });
});

const G = "[½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞]";
const glyphValue = (glyph: string | undefined) => fractionGlyphs.get(glyph ?? "") ?? 0;
const ratio = (top: string | undefined, bottom: string | undefined) =>
  Number(bottom) === 0 ? undefined : Number(top) / Number(bottom);
const plus = (whole: string | undefined, part: number | undefined) => (part === undefined ? undefined : Number(whole) + part);

// The amount forms as plain patterns, in their order.
const plainForms: ReadonlyArray<readonly [RegExp, (m: RegExpExecArray) => number | undefined]> = [
  [new RegExp(String.raw`^(\d+)\s*&\s*(?:(${G})|(\d+)\s*\/\s*(\d+))`), (m) => plus(m[1], m[2] ? glyphValue(m[2]) : ratio(m[3], m[4]))],
  [/^(\d+)-(\d+)\s*\/\s*(\d+)/, (m) => plus(m[1], ratio(m[2], m[3]))],
  [/^(\d+(?:\.\d+)?)\s*[-–—]\s*(\d+(?:\.\d+)?)(?!\.?\d)(?!\s*\/)/, (m) => Number(m[2])],
  [new RegExp(String.raw`^(\d+)\s*(${G})`), (m) => plus(m[1], glyphValue(m[2]))],
  [new RegExp(`^(${G})`), (m) => glyphValue(m[1])],
  [/^(\d+)\s+(\d+)\s*\/\s*(\d+)/, (m) => plus(m[1], ratio(m[2], m[3]))],
  [/^(\d+)\s*\/\s*(\d+)/, (m) => ratio(m[1], m[2])],
  [/^(\d+(?:\.\d+)?)/, (m) => Number(m[1])],
];

function plainQuantity(text: string): { value?: number; remaining: string } {
  const trimmed = text.trim();
  for (const [pattern, read] of plainForms) {
    const match = pattern.exec(trimmed);
    const value = match ? read(match) : undefined;
    if (match && value !== undefined) return { value, remaining: trimmed.slice(match[0].length).trim() };
  }
  return { remaining: trimmed };
}

const amountPiece = fc.constantFrom("1", "2", "10", "0", "1.5", "½", "¾", "&", "-", "–", "/", " ", "  ", "cup", "x", "to", "or", ".");
const amountText = fc.array(amountPiece, { maxLength: 9 }).map((parts) => parts.join(""));

describe("parseQuantity", () => {
  it("agrees with the plain forms wherever no second amount follows", () => {
    fc.assert(
      fc.property(amountText, (text) => {
        const plain = plainQuantity(text);
        // A range or mixed number read on from the rest is where the reader knows more.
        if (plain.value !== undefined && new RegExp(String.raw`^(?:[-–—]|(?:to|or)\s|${G})`, "i").test(plain.remaining)) return;
        expect(parseQuantity(text)).toEqual(plain);
      }),
      { numRuns: 5000 },
    );
  });
});
