import { splitAlternatives } from "./alternatives";
import { addPlusAmount, sizeInParentheses } from "./combinedAmounts";
import { ingredient } from "./ingredient";
import {
  isSectionHeader, isToTasteLine, parseGarlicCloves, parseHandful, parsePinch, parseSizedCan, parseSlices, parseToTaste,
} from "./lineShapes";
import { splitNameAndDescription } from "./nameAndDescription";
import { extractIngredientNotes } from "./notes";
import { parseQuantity } from "./parseQuantity";
import { onlyDescribes } from "./sharedNouns";
import { readNumberWord, readSizedCount } from "./sizedCount";
import { parseUnit } from "./parseUnit";
import { capitalize, startsWithQuantity } from "./text";
import { parseTrailingQuantity } from "./trailingQuantity";
import type { ParsedIngredient } from "./types";
import { unitDefinitions } from "./unitTables";
import { normalizeUnit, toSiQuantity } from "./units";

const LEADING_OF = /^of /i;

/**
 * 'boneless, skinless chicken thighs': words before a comma that only describe name no food,
 * so the name goes on after the comma.
 */
function describedName(reading: { cleanName: string; description?: string }): { cleanName: string; description?: string } {
  let { cleanName, description } = reading;
  while (description !== undefined && onlyDescribes(cleanName)) {
    const next = splitNameAndDescription(description);
    cleanName = `${cleanName} ${next.cleanName}`;
    description = next.description;
  }
  cleanName = foodOnly(cleanName);
  return description === undefined ? { cleanName } : { cleanName, description };
}

// Words around a food's name that name no food: 'nub of ginger', 'Optional: parsley',
// 'ground cloves optional', 'any milk of your choice', 'large shrimp -raw', 'vegetable broth**'.
const NOT_THE_FOOD: readonly RegExp[] = [
  /^(?:optional:?|any)\s+/i,
  /^(?:(?:a\s+)?few|several|couple\s+of)\s+(?:sprigs?|leaves|stalks?|pieces?|slices?)\s+of\s+/i,
  /^(?:nubs?|knobs?|pieces?|thumbs?|chunks?)\s+of\s+/i,
  /\s*,?\s*\(?optional\)?$/i,
  /\s+of\s+your\s+choice$/i,
  /\s+-\s*(?:raw|fresh|frozen|cooked)$/i,
  /\*+$/,
];

/** The food's name without words that name none, unless nothing would be left. */
function foodOnly(name: string): string {
  const food = NOT_THE_FOOD.reduce((text, words) => text.replace(words, ""), name).trim();
  return food === "" ? name : food;
}

const CONTAINER = /^(cans?|tins?|jars?|bottles?|packages?|bags?|box(?:es)?|cartons?)\s+/i;
const ONE_OF = /^(?:of\s+)?(?:one|any)\s+of\s+the\s+following:?\s*/i;
const ADDED_FOOD = /\s\+\s*(?=[0-9½⅓⅔¼¾⅛])/;
const COUNTED_LAST = /\s(ribs?|stalks?|sprigs?|cloves?|bulbs?|ears?|sticks?|fillets?|heads?)$/i;
// Containers the unit table does not name: '1 (15-ounce) container ricotta' is one package.
const PACKAGE_WORD = /^(?:containers?|cartons?|tubs?|packets?|envelopes?|sachets?)\s+/i;

function containerAfterSize(unit: string | undefined, rest: string): { unit: string; rest: string } | undefined {
  const category = unit === undefined ? undefined : unitDefinitions.get(unit)?.category;
  const match = CONTAINER.exec(rest);
  if (!match || (category !== "weight" && category !== "volume")) return undefined;
  return { unit: normalizeUnit(match[1]!), rest: rest.slice(match[0].length) };
}

// Words that say how full a measure is, or that the amount is rough: 'Scant 2 cups', '1 heaping cup'.
const MEASURE_WORD = /^(?:scant|heaping|heaped|generous|rounded|level|good|about|approximately|approx\.?|roughly|around|optional:?)\s+/i;

/** The amount after a word that only says how much it is ('Scant 2 cups broth'). */
function withoutLeadIn(text: string): string {
  const lead = MEASURE_WORD.exec(text);
  return lead && startsWithQuantity(text.slice(lead[0].length)) ? text.slice(lead[0].length) : text;
}

/** The unit after the amount, past a word that says how full it is ('1 heaping cup'). */
function readMeasure(text: string): { unit?: string; remaining: string } {
  const direct = parseUnit(text);
  if (direct.unit !== undefined) return direct;
  const word = MEASURE_WORD.exec(text);
  if (!word) return direct;
  const after = parseUnit(text.slice(word[0].length));
  return after.unit === undefined ? direct : after;
}

/** The amount that opens a text: a number or a number word ('Two eggs'). */
function readCount(text: string): { value?: number; remaining: string } {
  const word = readNumberWord(text);
  if (word) return { value: word.value, remaining: text.slice(word.length).trim() };
  return parseQuantity(text);
}

/** Alternatives, amount, unit, name and description of a line without special shape. */
function readGeneralLine(clean: string, line: string, notes: readonly string[]): ParsedIngredient {
  // The size of each thing counted ('One 1-Ib / 455g piece') is read before its slash can offer an alternative.
  const sized = readSizedCount(clean);
  const { main, alternatives } = splitAlternatives(sized ? clean.slice(sized.end).trim() : clean);
  const { value: readQuantity, remaining: afterQuantity } = sized ? { value: sized.count, remaining: main } : readCount(withoutLeadIn(main));
  const { unit: readUnit, remaining: afterReadUnit } = readMeasure(afterQuantity);
  let { quantity, unit, remaining: afterUnit } = addPlusAmount({
    quantity: readQuantity, unit: readUnit, remaining: afterReadUnit,
  });
  let rest = afterUnit.trim().replace(ONE_OF, "");
  if (LEADING_OF.test(rest)) rest = rest.slice(3).trim();
  // '28 ounce can diced tomatoes': the weight is the size of one can, which is what is bought.
  const container = readQuantity === undefined ? undefined : containerAfterSize(unit, rest);
  if (container) {
    ({ quantity, unit } = { quantity: 1, unit: container.unit });
    rest = container.rest;
  }
  const packageWord = quantity !== undefined && unit === undefined ? PACKAGE_WORD.exec(rest) : null;
  if (packageWord) {
    unit = "pkg";
    rest = rest.slice(packageWord[0].length);
  }
  // '1 tbsp cornstarch + 1 tbsp cold water': what is added after the name is another food.
  const added = ADDED_FOOD.exec(rest);
  const described = describedName(splitNameAndDescription(added ? rest.slice(0, added.index) : rest));
  let cleanName = described.cleanName;
  const description = added
    ? [described.description, rest.slice(added.index).trim()].filter(Boolean).join(", ")
    : described.description;
  // '6 celery stalks', '2 cinnamon sticks': the counted unit ends the name.
  const counted = unit === undefined && quantity !== undefined ? COUNTED_LAST.exec(cleanName) : null;
  // 'whole cloves' are cloves: a name of describing words alone keeps its noun.
  if (counted && !onlyDescribes(cleanName.slice(0, counted.index))) {
    unit = normalizeUnit(counted[1]!);
    cleanName = cleanName.slice(0, counted.index).trim();
  }
  const hasAmount = (quantity !== undefined && quantity !== 0) || unit !== undefined;
  const name = cleanName === "" && !hasAmount ? line : cleanName;
  const { quantitySI, unitSI, category } = toSiQuantity(quantity, unit);
  return ingredient({
    quantity,
    quantitySI,
    unit,
    unitSI,
    unitCategory: category,
    name: capitalize(name),
    description,
    original: line,
    alternatives: alternatives.length > 0 ? alternatives : undefined,
    notes: notes.length > 0 ? notes.join("; ") : undefined,
  });
}

/** The cases in their order; the first that accepts the trimmed line gives the result. */
export function readIngredientLine(line: string): ParsedIngredient {
  if (line === "") return ingredient({ name: "", original: "" });
  if (isSectionHeader(line)) return ingredient({ name: line, original: line });
  if (isToTasteLine(line)) return parseToTaste(line);
  const shaped =
    parsePinch(line) ?? parseHandful(line) ?? parseGarlicCloves(line) ?? parseSlices(line) ?? parseTrailingQuantity(line);
  if (shaped) return shaped;
  const sized = sizeInParentheses(line);
  const { clean, notes } = extractIngredientNotes(sized);
  // '3 garlic cloves (minced)': the shape shows once its remark is set aside.
  const garlic = notes.length > 0 ? parseGarlicCloves(clean) : undefined;
  if (garlic) return ingredient({ ...garlic, original: line, notes: notes.join("; ") });
  return parseSizedCan(clean, sized, line, notes) ?? readGeneralLine(clean, line, notes);
}

/** Turns a free-text ingredient line ('2 cups flour, sifted') into its parts; never fails. */
export function parseIngredientLine(line: string): ParsedIngredient {
  const original = String(line ?? "").trim();
  try {
    return readIngredientLine(original);
  } catch {
    // Last resort against engine limits on pathological text: the line stays readable as a name.
    return ingredient({ name: original, original });
  }
}
