import { ingredient } from "./ingredient";
import { GLYPH_CLASS, capitalize, startsWithQuantity } from "./text";
import type { ParsedIngredient } from "./types";
import { fractionGlyphs } from "./unitTables";
import { normalizeUnit, toSiQuantity } from "./units";

// What may follow the name: an amount, an optional unit, and an ignored remark after a comma.
// Tried at each place where an amount follows whitespace, leftmost first, so the
// name is the shortest text that lets the rest match; this stays linear on long lines.
// Spoons and measures written in other languages ('1,5tl', '2 EL', '1 dl') pass through as written.
const AMOUNT_AT_END = /(\d+(?:[.,]\d+)?)\s*(tsp|tbsp|cup|g|kg|ml|l|oz|lb|tin|can|tl|el|dl|cl|tsk|spsk|msk)?(?:\s*,[\s\S]*)?$/iy;
const GLYPH_AT_END = new RegExp(`([${GLYPH_CLASS}])(?:\\s*,[\\s\\S]*)?$`, "y");
const SPACE_BEFORE_DIGIT = /\s(?=\d)/g;
const SPACE_BEFORE_GLYPH = new RegExp(`\\s(?=[${GLYPH_CLASS}])`, "g");

/** The first place after whitespace where `tail` matches to the end, with the name before it. */
function findTail(line: string, spaceBefore: RegExp, tail: RegExp): { name: string; match: RegExpExecArray } | undefined {
  spaceBefore.lastIndex = 0;
  for (let space = spaceBefore.exec(line); space; space = spaceBefore.exec(line)) {
    tail.lastIndex = space.index + 1;
    const match = tail.exec(line);
    if (match) return { name: line.slice(0, space.index).trim(), match };
  }
  return undefined;
}

// 'Plain flour, for dredging, plus 2 tbsp': the food is named before its first comma.
const foodBeforePlus = (name: string): string => {
  if (!/[\s,]plus$/i.test(name)) return name;
  const comma = name.indexOf(",");
  return (comma > 0 ? name.slice(0, comma) : name.replace(/\s*plus$/i, "")).trim();
};

/** 'Flour 200 g, sifted', 'Milk 1,5 L', 'Lemon ½': the amount written after the name. */
export function parseTrailingQuantity(line: string): ParsedIngredient | undefined {
  // A line that opens with an amount ('½ onion, cut into 2') has it in front.
  if (startsWithQuantity(line)) return undefined;

  const amount = findTail(line, SPACE_BEFORE_DIGIT, AMOUNT_AT_END);
  if (amount) {
    const quantity = Number((amount.match[1] ?? "").replace(",", "."));
    const written = amount.match[2];
    const unit = written === undefined ? undefined : normalizeUnit(written);
    const { quantitySI, unitSI, category } = toSiQuantity(quantity, unit);
    return ingredient({
      quantity, quantitySI, unit, unitSI, unitCategory: category, name: capitalize(foodBeforePlus(amount.name)), original: line,
    });
  }

  const glyph = findTail(line, SPACE_BEFORE_GLYPH, GLYPH_AT_END);
  if (glyph) {
    const quantity = fractionGlyphs.get(glyph.match[1] ?? "");
    return ingredient({ quantity, name: capitalize(glyph.name), original: line });
  }
  return undefined;
}
