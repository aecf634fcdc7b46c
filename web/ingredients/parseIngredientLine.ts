import { splitAlternatives } from "./alternatives";
import { addPlusAmount, sizeInParentheses } from "./combinedAmounts";
import { ingredient } from "./ingredient";
import { labelledFoods } from "./labelLines";
import {
  isSectionHeader, isToTasteLine, parseGarlicCloves, parseHandful, parsePinch, parseSizedCan, parseSlices, parseToTaste,
  withoutToTaste,
} from "./lineShapes";
import { splitNameAndDescription } from "./nameAndDescription";
import { extractIngredientNotes } from "./notes";
import { parseQuantity } from "./parseQuantity";
import { isColour, onlyDescribes } from "./sharedNouns";
import { readNumberWord, readSizedCount } from "./sizedCount";
import { parseUnit } from "./parseUnit";
import { capitalize, startsWithQuantity } from "./text";
import { parseTrailingQuantity } from "./trailingQuantity";
import type { ParsedIngredient } from "./types";
import { unitDefinitions } from "./unitTables";
import { normalizeUnit, toSiQuantity } from "./units";

const LEADING_OF = /^of /i;
const PLURAL_MARK = /(?<=\p{L})\((?:e?s)\)/giu;

/**
 * 'boneless, skinless chicken thighs': words before a comma that only describe name no food,
 * so the name goes on after the comma.
 */
function describedName(reading: { cleanName: string; description?: string }): { cleanName: string; description?: string } {
  let { cleanName, description } = colourList(reading);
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
  // 'lots of scallions', 'plenty of parsley'
  /^(?:lots|plenty)\s+of\s+/i,
];

/** The food's name without words that name none, unless nothing would be left. */
function foodOnly(name: string): string {
  const food = withoutToTaste(NOT_THE_FOOD.reduce((text, words) => text.replace(words, ""), name).trim());
  return food === "" ? name : food;
}

/** 'red, white, and green colored nonpareils' is one food, named after its colours. */
function colourList(reading: { cleanName: string; description?: string }): { cleanName: string; description?: string } {
  if (reading.description === undefined || !isColour(reading.cleanName)) return reading;
  const rest = reading.description.replace(/^(?:and|or|&)\s+/i, "");
  if (!isColour(rest.split(/[\s,]+/)[0] ?? "")) return reading;
  const next = colourList(splitNameAndDescription(rest));
  const joined = `${reading.cleanName}, ${reading.description.slice(0, reading.description.length - rest.length)}${next.cleanName}`;
  return next.description === undefined ? { cleanName: joined } : { cleanName: joined, description: next.description };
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

// How big each thing counted is: '2 large heads romaine lettuce', '1 tiny pinch salt'.
const SIZE_WORD = /^(?:tiny|small|medium|large|big)\s+/i;

/**
 * The unit after the amount, past a word that says how full it is ('1 heaping cup') or how big
 * each thing counted is ('2 large heads'), which then describes the food.
 */
function readMeasure(text: string): { unit?: string; remaining: string; size?: string } {
  const direct = parseUnit(text);
  if (direct.unit !== undefined) return direct;
  const word = MEASURE_WORD.exec(text);
  if (word) {
    const after = parseUnit(text.slice(word[0].length));
    return after.unit === undefined ? direct : after;
  }
  const size = SIZE_WORD.exec(text);
  if (!size) return direct;
  const counted = parseUnit(text.slice(size[0].length));
  const category = counted.unit === undefined ? undefined : unitDefinitions.get(counted.unit)?.category;
  return category === "count" || category === "special" ? { ...counted, size: size[0].trim() } : direct;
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
  const { unit: readUnit, remaining: afterReadUnit, size: countedSize } = readMeasure(afterQuantity);
  const plussed = addPlusAmount({ quantity: readQuantity, unit: readUnit, remaining: afterReadUnit });
  let { quantity, unit } = plussed;
  const afterUnit = plussed.remaining;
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
  const description = [countedSize?.toLowerCase(), described.description, added ? rest.slice(added.index).trim() : undefined]
    .filter(Boolean).join(", ") || undefined;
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

/** A label line ('To garnish: thyme sprigs, grated parmesan') reads as its first food, the others described. */
function readLabelledLine(line: string, foods: readonly string[]): ParsedIngredient {
  const first = readIngredientLine(foods[0]!);
  const description = [first.description, ...foods.slice(1)].filter(Boolean).join(", ");
  return { ...first, ...(description !== "" && { description }), original: line };
}

/** The cases in their order; the first that accepts the trimmed line gives the result. */
export function readIngredientLine(line: string): ParsedIngredient {
  if (line === "") return ingredient({ name: "", original: "" });
  if (isSectionHeader(line)) return ingredient({ name: line, original: line });
  const labelled = labelledFoods(line);
  if (labelled) return readLabelledLine(line, labelled);
  if (isToTasteLine(line)) return parseToTaste(line);
  const shaped =
    parsePinch(line) ?? parseHandful(line) ?? parseGarlicCloves(line) ?? parseSlices(line) ?? parseTrailingQuantity(line);
  if (shaped) return shaped;
  // 'teaspoon(s)': a plural mark is no remark.
  const sized = sizeInParentheses(line.replace(PLURAL_MARK, ""));
  const { clean, notes } = extractIngredientNotes(sized);
  // '3 garlic cloves (minced)': the shape shows once its remark is set aside.
  const garlic = notes.length > 0 ? parseGarlicCloves(clean) : undefined;
  if (garlic) return ingredient({ ...garlic, original: line, notes: notes.join("; ") });
  return parseSizedCan(clean, sized, line, notes) ?? readGeneralLine(clean, line, notes);
}

/**
 * Every food a line names to buy, each read on its own: one for most lines, each food of a
 * label line ('To serve: tofu cubes, almonds and scallions').
 */
export function parseLineFoods(line: string): ParsedIngredient[] {
  const original = String(line ?? "").trim();
  const foods = isSectionHeader(original) ? undefined : labelledFoods(original);
  return foods ? foods.map(parseIngredientLine) : [parseIngredientLine(original)];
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
