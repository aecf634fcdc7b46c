import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { extractIngredientNotes } from "./notes";
import { parseTrailingQuantity } from "./trailingQuantity";
import { normalizeUnit } from "./units";

// The readers scan by hand so that long lines stay linear; on short text they must agree
// with the plain backtracking patterns they stand for.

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
  " ", "  ", "\t", "a", "Flour", "2", "1,5", "0.5", "12", ",", ", sifted", "g", "L", "l", "cup", "cups", "tbsp", "x", "½", "¼", "-",
);
const tailText = fc.array(tailPiece, { minLength: 1, maxLength: 10 }).map((parts) => parts.join("").trim());

const PLAIN_AMOUNT = /^([\s\S]+?)\s+(\d+(?:[.,]\d+)?)\s*(tsp|tbsp|cup|g|kg|ml|l|oz|lb|tin|can)?(?:\s*,[\s\S]*)?$/i;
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
        const name = (match[1] ?? "").trim();
        expect(parsed?.name.slice(1)).toBe(name.slice(1));
        if (amount) expect(parsed?.quantity).toBe(Number((amount[2] ?? "").replace(",", ".")));
        if (amount) expect(parsed?.unit).toBe(amount[3] === undefined ? undefined : normalizeUnit(amount[3]));
      }),
      { numRuns: 5000 },
    );
  });
});
