import { escapeForPattern, fractionGlyphs } from "../../ingredients";
import { equipmentWords } from "./wordForms";

/** Every word as written but the last, which may take any of its forms; whole words only. */
export const buildIngredientNamePattern = (phrase: string, variants: (word: string) => string[]): RegExp | null => {
  const words = phrase.trim().split(/\s+/).filter(Boolean);
  const last = words.pop();
  if (last === undefined) return null;
  const lastForms = `(?:${variants(last).map(escapeForPattern).join("|")})`;
  const body = [...words.map(escapeForPattern), lastForms].join("\\s+");
  return new RegExp(`(?<![A-Za-z])${body}(?![A-Za-z])`, "gi");
};

/** Punctuation stays on the words, so 'pan,' is no pan. */
export const isNextToEquipment = (text: string, start: number, end: number): boolean => {
  const before = text.slice(Math.max(0, start - 20), start).trim().toLowerCase().split(/\s+/).pop() ?? "";
  const after = text.slice(end, end + 20).trim().toLowerCase().split(/\s+/)[0] ?? "";
  return equipmentWords.has(before) || equipmentWords.has(after);
};

// '2 cups of the flour', '¼ cup of sugar': the amount stands before these words.
const leadingWord = /\s(?:(?:of\s+)?(?:the|a|an|some|more)|of)\s*$/i;
const unitWord = new RegExp(
  "(?<![A-Za-z])(?:tsp|tbsp|tablespoons?|teaspoons?|cups?|oz|ounces?|pounds?|lbs?|grams?|g|kg|ml|l|liters?|litres?|" +
    "pinch(?:es)?|dash(?:es)?|cloves?|heads?|bunche?s?|sprigs?|stalks?|slices?|pieces?|cans?|jars?|sticks?|handfuls?)\\.?$",
  "i",
);

// Amounts in words: 'six eggs', 'half the butter', 'the remaining sugar'.
const amountWord = /(?<![A-Za-z])(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|dozen|half|quarter|both|remaining|rest(?: of)?)$/i;

const countWord = /(?<![A-Za-z])(?:a|an|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|few|several|couple of)$/i;

/** Whether the step gives an amount just before this place: 'Add 2 cups of flour', 'Add six eggs'. */
export const hasQuantityBefore = (text: string, start: number): boolean => {
  const before = text.slice(Math.max(0, start - 50), start).replace(leadingWord, " ").trimEnd();
  const last = before.at(-1);
  if (last !== undefined && (/\d/.test(last) || fractionGlyphs.has(last))) return true;
  if (amountWord.test(before)) return true;
  // A unit is an amount only with a number or 'a' before it: 'a pinch of salt', not 'Slice the apples'.
  const unit = unitWord.exec(before);
  if (!unit) return false;
  const beforeUnit = before.slice(0, unit.index).trimEnd();
  const counted = beforeUnit.at(-1);
  return counted !== undefined && (/\d/.test(counted) || fractionGlyphs.has(counted) || countWord.test(beforeUnit));
};

// Where a clause begins: the step's start, after a mark, or after 'then' or 'to' ('then cream', 'to cream').
const CLAUSE_START = /(?:^|[.;:!?,]|\b(?:then|to))$/i;
// What follows a food's name used as a verb: 'Cream the butter', 'cream 8 ounces …', 'Cream together'.
const VERB_OBJECT = /^\s+(?:the|a|an|your|some|it|them|together|until|well|[0-9½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞])(?![A-Za-z])/i;

/** Whether the word at this place is a food's name used as what to do ('Cream the butter', 'Salt the water'). */
export const isVerbUse = (text: string, start: number, end: number): boolean =>
  CLAUSE_START.test(text.slice(0, start).trimEnd()) && VERB_OBJECT.test(text.slice(end));
