import { formatQuantity } from "./formatQuantity";
import { formatKitchenTotal, type AmountPiece } from "./kitchenTotals";
import { readLineAmounts } from "./lineAmounts";
import type { MergedQuantity, ParsedIngredient, SiUnit } from "./types";
import { unitDefinitions } from "./unitTables";
import { pluralizeUnit, toSiQuantity } from "./units";

type Total = Omit<MergedQuantity, "name" | "sources">;

function sumOfQuantities(entries: readonly ParsedIngredient[]): number | undefined {
  let sum: number | undefined;
  for (const entry of entries) {
    if (entry.quantity !== undefined) sum = (sum ?? 0) + entry.quantity;
  }
  return sum;
}

function distinct<T>(values: Iterable<T | undefined>): T[] {
  const seen = new Set<T>();
  for (const value of values) if (value !== undefined) seen.add(value);
  return [...seen];
}

/** All entries share one unit, or none has one. */
function sameUnit(entries: readonly ParsedIngredient[], unit: string | undefined): Total {
  const quantity = sumOfQuantities(entries);
  const { quantitySI, unitSI } = toSiQuantity(quantity, unit);
  return { quantity, quantitySI, unit, unitSI };
}

/**
 * The unit a summed quantity is written in: the most frequent one, the first seen on a tie.
 * A unit that measures nothing (to-taste, as-needed) only wins when no other can show the sum.
 */
function displayUnit(entries: readonly ParsedIngredient[], sumIsKnown: boolean): string | undefined {
  const counts = new Map<string, number>();
  for (const { unit } of entries) if (unit !== undefined) counts.set(unit, (counts.get(unit) ?? 0) + 1);
  const measuring = [...counts].filter(([unit]) => unitDefinitions.get(unit)?.factor !== 0);
  const candidates = sumIsKnown && measuring.length > 0 ? measuring : [...counts];
  let best: [string, number] | undefined;
  for (const candidate of candidates) if (!best || candidate[1] > best[1]) best = candidate;
  return best?.[0];
}

/**
 * Every entry has the same base: add the base quantities and write them in the usual unit.
 * An amount that has no place in that base ('1 lemon' beside '2 tbsp lemon') would vanish
 * from the sum, so then the amounts are listed side by side instead.
 */
function sameBase(entries: readonly ParsedIngredient[], base: SiUnit): Total {
  let sum: number | undefined;
  for (const entry of entries) {
    const added = entry.quantitySI ?? (base === "count" ? entry.quantity : undefined);
    if (added !== undefined) sum = (sum ?? 0) + added;
    else if (entry.quantity !== undefined) return { mixedUnits: true };
  }
  const unit = displayUnit(entries, sum !== undefined);
  const definition = unit === undefined ? undefined : unitDefinitions.get(unit);
  const quantity = sum !== undefined && definition && definition.factor !== 0 ? sum / definition.factor : undefined;
  return { quantity, quantitySI: sum, unit, unitSI: base };
}

function total(entries: readonly ParsedIngredient[]): Total {
  const [only] = entries;
  if (only && entries.length === 1) {
    return { quantity: only.quantity, quantitySI: only.quantitySI, unit: only.unit, unitSI: only.unitSI };
  }
  const units = distinct(entries.map((entry) => entry.unit));
  const someWithoutUnit = entries.some((entry) => entry.unit === undefined);
  if (units.length === 0 || (units.length === 1 && !someWithoutUnit)) return sameUnit(entries, units[0]);

  const [counted] = units;
  if (units.length === 1 && counted !== undefined && unitDefinitions.get(counted)?.siUnit === "count") {
    return { quantity: sumOfQuantities(entries), unit: counted, unitSI: "count" };
  }

  const bases = distinct(entries.map((entry) => entry.unitSI));
  const [base] = bases;
  if (bases.length === 1 && base !== undefined) return sameBase(entries, base);
  return { mixedUnits: true };
}

/** Adds up the quantities of the lines of one ingredient, converting within one dimension. */
export function mergeParsedIngredients(entries: readonly ParsedIngredient[]): MergedQuantity {
  const [first] = entries;
  if (!first) return { name: "", sources: [] };
  const { quantity, quantitySI, unit, unitSI, mixedUnits } = total(entries);
  const merged: MergedQuantity = { name: first.name, sources: [...entries] };
  if (quantity !== undefined) merged.quantity = quantity;
  if (quantitySI !== undefined) merged.quantitySI = quantitySI;
  if (unit !== undefined) merged.unit = unit;
  if (unitSI !== undefined) merged.unitSI = unitSI;
  if (mixedUnits) merged.mixedUnits = true;
  return merged;
}

function amount(quantity: number, unit: string | undefined): string {
  const written = formatQuantity(quantity);
  return unit === undefined ? written : `${written} ${pluralizeUnit(unit, quantity)}`;
}

function baseAmount(quantitySI: number, unitSI: SiUnit): string {
  if (unitSI === "ml") {
    if (quantitySI >= 1000) return `${formatQuantity(quantitySI / 1000)} L`;
    if (quantitySI >= 240) return `${formatQuantity(quantitySI / 236.588)} cup`;
    return `${formatQuantity(quantitySI)} ml`;
  }
  if (unitSI === "g") {
    return quantitySI >= 1000 ? `${formatQuantity(quantitySI / 1000)} kg` : `${formatQuantity(quantitySI)} g`;
  }
  return formatQuantity(quantitySI);
}

/**
 * The amounts a line writes side by side where one number would hide what to buy: amounts
 * added with "plus" ('1 tbsp + 1 tsp') and a container's size ('1 can (19 oz)'). Undefined
 * for a line with neither.
 */
export function writtenPieces(line: string): AmountPiece[] | undefined {
  const amounts = readLineAmounts(line);
  if (!amounts || (amounts.measures.length < 2 && amounts.size === undefined)) return undefined;
  return amounts.measures.map((measure, index) => ({
    quantity: measure.value,
    ...(measure.unit && { unit: measure.unit.unit }),
    ...(index === 0 && amounts.size !== undefined && { size: amounts.size }),
  }));
}

// 'a pinch of salt' is one pinch, though the line writes no number.
const countedWithoutNumber = new Set(["pinch", "dash", "handful"]);

const piecesOf = (source: ParsedIngredient): AmountPiece[] => {
  const written = writtenPieces(source.original);
  if (written) return written;
  const quantity = source.quantity ?? (source.unit !== undefined && countedWithoutNumber.has(source.unit) ? 1 : undefined);
  return quantity === undefined ? [] : [{ quantity, ...(source.unit && { unit: source.unit }) }];
};

/** The total as display text ('3 cups', '1 cup + 100 g'), or '' when there is nothing to show. */
export function formatMergedQuantity(total: MergedQuantity): string {
  if (total.sources.length > 0) return formatKitchenTotal(total.sources.flatMap(piecesOf));
  if (total.quantity !== undefined) return amount(total.quantity, total.unit);
  if (total.quantitySI !== undefined && total.unitSI !== undefined) return baseAmount(total.quantitySI, total.unitSI);
  return "";
}
