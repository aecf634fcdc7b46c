import { ingredient } from "./ingredient";
import { splitNameAndDescription } from "./nameAndDescription";
import { extractIngredientNotes } from "./notes";
import { capitalize, startsWithQuantity } from "./text";
import type { ParsedIngredient } from "./types";

const HEADER_WORDS = /^(?:marinade|sauce|garnish|special\s+equipment)[:\s]*$/i;

/** 'For the sauce:' and a lone 'Sauce' head a group of lines. */
export function isSectionHeader(line: string): boolean {
  return line.endsWith(":") || HEADER_WORDS.test(line);
}

/** Whether a recipe's ingredient line names something to buy: it is neither blank nor a section header. */
export function isGroceryLine(line: string): boolean {
  const trimmed = line.trim();
  return trimmed !== "" && !isSectionHeader(trimmed);
}

const TO_TASTE = /to\s*taste|as\s*(?:needed|required)|for\s+(?:frying|deep\s*frying|serving|garnish|drizzling|grilling)/i;

/** A phrase saying the amount is the cook's choice ('to taste', 'as needed', 'for serving'). */
export function hasToTastePhrase(text: string): boolean {
  return TO_TASTE.test(text);
}

/** A line without an amount whose amount is the cook's choice: 'Salt and pepper, to taste'. */
export function isToTasteLine(line: string): boolean {
  // A leading '½' is an amount as much as a leading digit is.
  return !startsWithQuantity(line) && hasToTastePhrase(line);
}

// 'Salt or to taste', 'Oil as needed', 'Salt to taste and pepper to taste': the phrase says how much, not what.
const TO_TASTE_PHRASE = /\s*,?\s*(?:or\s+)?(?:more\s+)?(?:to\s*taste|as\s*(?:needed|required))\b\.?/gi;

/** A name without the phrases saying the amount is the cook's choice, unless nothing else is left. */
export function withoutToTaste(name: string): string {
  const food = name.replace(TO_TASTE_PHRASE, "").trim();
  return food === "" ? name : food;
}

/** 'Salt and pepper, to taste'; a remark in brackets ('(to taste, about 1/4 cup)') is no part of the name. */
export function parseToTaste(line: string): ParsedIngredient {
  const { clean } = extractIngredientNotes(line);
  const comma = clean.indexOf(",");
  const name = comma === 0 ? line : capitalize(withoutToTaste((comma === -1 ? clean : clean.slice(0, comma)).trim()));
  return ingredient({ unit: "to-taste", unitCategory: "special", name, original: line });
}

const PINCH = /^(?:a\s+)?pinch(?:es)?\s+(?:of\s+)?([\s\S]+)$/i;
const HANDFUL = /^(?:a\s+)?(?:small\s+)?handful\s+(?:of\s+)?([\s\S]+)$/i;

function specialAmount(unit: "pinch" | "handful", rest: string, line: string): ParsedIngredient {
  const { cleanName, description } = splitNameAndDescription(rest);
  return ingredient({ unit, unitCategory: "special", name: capitalize(cleanName), description, original: line });
}

/** 'a pinch of salt'; a counted '2 pinches salt' is left to the general reader. */
export function parsePinch(line: string): ParsedIngredient | undefined {
  const match = PINCH.exec(line);
  return match ? specialAmount("pinch", match[1] ?? "", line) : undefined;
}

// Searching from a single space keeps long runs of whitespace linear.
const A_HANDFUL = /\sa\s+handful/gi;
const HANDFUL_TAIL = /$|\s*,\s*([\s\S]+)$/y;

/** 'A small handful of basil' and 'Parsley a handful, chopped'. */
export function parseHandful(line: string): ParsedIngredient | undefined {
  const leading = HANDFUL.exec(line);
  if (leading) return specialAmount("handful", leading[1] ?? "", line);
  A_HANDFUL.lastIndex = 0;
  for (let found = A_HANDFUL.exec(line); found; found = A_HANDFUL.exec(line)) {
    HANDFUL_TAIL.lastIndex = found.index + found[0].length;
    const tail = HANDFUL_TAIL.exec(line);
    if (!tail) continue;
    const description = tail[1]?.trim();
    const name = capitalize(line.slice(0, found.index).trim());
    return ingredient({ unit: "handful", unitCategory: "special", name, description, original: line });
  }
  return undefined;
}

const GARLIC_FORMS = [
  /^(\d+(?:\.\d+)?)\s+[Gg]arlic\s+cloves?(?:\s*,\s*([\s\S]*))?$/,
  /^(\d+(?:\.\d+)?)\s+cloves?\s+[Gg]arlic(?:\s*,\s*([\s\S]*))?$/,
  /^(\d+(?:\.\d+)?)\s+(?:large\s+)?cloves?\s+[Gg]arlic(?:\s*,\s*([\s\S]*))?$/,
  // '7 medium garlic cloves', '2 small cloves garlic'
  /^(\d+(?:\.\d+)?)\s+(?:large|medium|small|big|fat|whole)\s+(?:[Gg]arlic\s+cloves?|cloves?\s+(?:of\s+)?[Gg]arlic)(?:\s*,\s*([\s\S]*))?$/,
];

/** '2 garlic cloves, crushed', '2 large cloves garlic'. */
export function parseGarlicCloves(line: string): ParsedIngredient | undefined {
  for (const form of GARLIC_FORMS) {
    const match = form.exec(line);
    if (!match) continue;
    return ingredient({
      quantity: Number(match[1]),
      unit: "clove",
      unitCategory: "count",
      name: "Garlic",
      description: match[2]?.trim(),
      original: line,
    });
  }
  return undefined;
}

const SLICES = /^(\d+)\s+(?:([\p{L}\p{N}_]+)\s+)?slices?\s+(?:of\s+)?([\s\S]+)$/iu;

/** '2 thick slices bread, toasted': the word before "slices" describes them. */
export function parseSlices(line: string): ParsedIngredient | undefined {
  const match = SLICES.exec(line);
  if (!match) return undefined;
  // '6 slices bacon (cooked and crumbled)': the remark is no part of the name.
  const { clean, notes } = extractIngredientNotes((match[3] ?? "").trim());
  const { cleanName, description } = splitNameAndDescription(clean);
  const described = [match[2], description].filter((part) => part !== undefined).join(", ");
  return ingredient({
    notes: notes.length > 0 ? notes.join("; ") : undefined,
    quantity: Number(match[1]),
    unit: "slice",
    unitCategory: "count",
    name: capitalize(cleanName),
    description: described === "" ? undefined : described,
    original: line,
  });
}

const SIZED_CAN = /^(\d+(?:\.\d+)?)\s+(?:cans?|tins?)\s+([\s\S]+)$/i;
const CAN_SIZE = /\(\d+(?:\.\d+)?\s*(?:oz|g|ml)/i;

/** '1 (14 oz) can diced tomatoes': a can only counts as such when its size is given. */
export function parseSizedCan(
  clean: string,
  sized: string,
  line: string,
  notes: readonly string[],
): ParsedIngredient | undefined {
  const match = SIZED_CAN.exec(clean);
  if (!match || !CAN_SIZE.test(sized)) return undefined;
  const { cleanName, description } = splitNameAndDescription((match[2] ?? "").trim());
  return ingredient({
    quantity: Number(match[1]),
    unit: "can",
    unitCategory: "count",
    name: capitalize(cleanName),
    description,
    original: line,
    notes: notes.length > 0 ? notes.join("; ") : undefined,
  });
}

