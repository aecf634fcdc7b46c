import { splitAlternatives } from "./alternatives";
import { addPlusAmount, sizeInParentheses } from "./combinedAmounts";
import { ingredient } from "./ingredient";
import {
  isSectionHeader, isToTasteLine, parseGarlicCloves, parseHandful, parsePinch, parseSizedCan, parseSlices, parseToTaste,
} from "./lineShapes";
import { splitNameAndDescription } from "./nameAndDescription";
import { extractIngredientNotes } from "./notes";
import { parseQuantity } from "./parseQuantity";
import { parseUnit } from "./parseUnit";
import { capitalize } from "./text";
import { parseTrailingQuantity } from "./trailingQuantity";
import type { ParsedIngredient } from "./types";
import { toSiQuantity } from "./units";

const LEADING_OF = /^of /i;

/** Alternatives, amount, unit, name and description of a line without special shape. */
function readGeneralLine(clean: string, line: string, notes: readonly string[]): ParsedIngredient {
  const { main, alternatives } = splitAlternatives(clean);
  const { value: readQuantity, remaining: afterQuantity } = parseQuantity(main);
  const { unit: readUnit, remaining: afterReadUnit } = parseUnit(afterQuantity);
  const { quantity, unit, remaining: afterUnit } = addPlusAmount({
    quantity: readQuantity, unit: readUnit, remaining: afterReadUnit,
  });
  let rest = afterUnit.trim();
  if (LEADING_OF.test(rest)) rest = rest.slice(3).trim();
  const { cleanName, description } = splitNameAndDescription(rest);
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
