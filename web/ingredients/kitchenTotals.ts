/**
 * A total the cook can measure and buy: like amounts added within their kind (volumes with
 * volumes, weights with weights, each counted unit with itself, bare counts with bare
 * counts), written in the measures a cook would use for that size, rounded to kitchen
 * fractions; what cannot be added stands beside it.
 */
import { formatQuantity } from "./formatQuantity";
import { readAmount } from "./parseQuantity";
import { unitDefinitions } from "./unitTables";
import { pluralizeUnit } from "./units";

/** One amount as a line writes it, with the size of the container it counts. */
export interface AmountPiece {
  readonly quantity: number;
  readonly unit?: string;
  readonly size?: string;
}

const TSP = 4.929;
const TBSP = 14.787;
const CUP = 236.588;
const OZ = 28.3495;
const sizeOrder = new Intl.Collator("en", { numeric: true });
const metricUnits = new Set(["ml", "L", "g", "kg"]);

const amount = (quantity: number, unit: string | undefined): string => {
  const written = formatQuantity(quantity);
  return unit === undefined ? written : `${written} ${pluralizeUnit(unit, quantity)}`;
};

const nearest = (value: number, step: number) => Math.round(value / step) * step;
const near = (a: number, b: number, within: number) => Math.abs(a - b) <= within;

// The cup measures of a kitchen drawer.
const cupMeasures = [0, 1 / 4, 1 / 3, 1 / 2, 2 / 3, 3 / 4];

/** The rest after a cup measure: whole and half tablespoons, or under one, quarter teaspoons. */
function spoons(ml: number): { text?: string; error: number; fine?: true } {
  const tbsp = ml / TBSP;
  if (tbsp >= 0.75) {
    const rounded = nearest(tbsp, 0.5);
    return { text: amount(rounded, "tbsp"), error: Math.abs(tbsp - rounded) * TBSP };
  }
  const tsp = nearest(ml / TSP, 0.25);
  return tsp === 0 ? { error: ml } : { text: amount(tsp, "tsp"), error: Math.abs(ml / TSP - tsp) * TSP, fine: true };
}

/** Whole and part cups at most `cups`, with the rest in spoons, the rest rounded least. */
function cupsAndSpoons(cups: number): string {
  // Of amounts about as close, the plainest: no rest, a rest in tablespoons, halves and quarters before thirds.
  const tolerance = Math.max(0.5, cups * CUP * 0.01);
  let best: { cups: number; rest?: string; error: number; plainness: number } | undefined;
  for (let whole = Math.floor(cups); whole >= Math.max(0, Math.floor(cups) - 1); whole--) {
    for (const part of [...cupMeasures].reverse()) {
      const measure = whole + part;
      if (measure > cups + 1e-9 || measure === 0) continue;
      const restMl = (cups - measure) * CUP;
      if (restMl >= CUP / 2) continue;
      const { text, error, fine } = spoons(restMl);
      const plainness = (text === undefined ? 0 : 1) + (fine ? 1 : 0) + (part === 1 / 3 || part === 2 / 3 ? 1 : 0) +
        (restMl >= 4 * TBSP ? 2 : 0);
      if (!best || error < best.error - tolerance || (error <= best.error + tolerance && plainness < best.plainness)) {
        best = { cups: measure, ...(text !== undefined && { rest: text }), error, plainness };
      }
    }
  }
  if (!best) return amount(nearest(cups, 0.25), "cup");
  return best.rest === undefined ? amount(best.cups, "cup") : `${amount(best.cups, "cup")} + ${best.rest}`;
}

/** A volume in cups, spoons, or both: '⅓ cup + 2 tbsp', '2 tbsp + 1¼ tsp', '6 tbsp'. */
export function kitchenVolume(ml: number): string {
  const tbsp = ml / TBSP;
  const cups = ml / CUP;
  if (cups >= 0.25 - 0.25 / 16) {
    const whole = Math.floor(cups);
    // Within a quarter of a tablespoon of a cup measure, the measure is what the cook takes.
    const part = [...cupMeasures, 1].find((measure) => near(cups - whole, measure, 0.25 / 16));
    if (part !== undefined) return amount(whole + part, "cup");
  }
  if (tbsp < 1 - 1e-9) return amount(Math.max(1 / 8, nearest(ml / TSP, 1 / 8)), "tsp");
  if (tbsp < 4 && near(tbsp, nearest(tbsp, 0.5), 0.05)) return amount(nearest(tbsp, 0.5), "tbsp");
  if (tbsp < 4) {
    const whole = Math.floor(tbsp + 0.01);
    const tsp = nearest((tbsp - whole) * 3, 0.25);
    return tsp === 0 ? amount(whole, "tbsp") : `${amount(whole, "tbsp")} + ${amount(tsp, "tsp")}`;
  }
  return cupsAndSpoons(cups);
}

function metricVolume(ml: number): string {
  if (ml >= 1000) return amount(nearest(ml / 1000, 0.05), "L");
  return amount(ml >= 50 ? nearest(ml, 5) : nearest(ml, 1), "ml");
}

function usWeight(grams: number): string {
  const oz = grams / OZ;
  if (oz < 16 - 0.25) return amount(Math.max(0.5, nearest(oz, 0.5)), "oz");
  const lb = oz / 16;
  if (near(lb, nearest(lb, 0.25), 0.5 / 16)) return amount(nearest(lb, 0.25), "lb");
  const whole = Math.floor(lb);
  return `${amount(whole, "lb")} + ${amount(nearest((lb - whole) * 16, 0.5), "oz")}`;
}

function metricWeight(grams: number): string {
  if (grams >= 1000) return amount(nearest(grams / 1000, 0.05), "kg");
  return amount(grams >= 50 ? nearest(grams, 5) : nearest(grams, 1), "g");
}

interface Sum {
  quantity: number;
  readonly unit?: string;
  readonly size?: string;
  /** For volumes and weights: the base amount, and the units it was written in. */
  base?: number;
  units?: string[];
  readonly kind: "volume" | "weight" | "other";
  /** How many amounts were added into it. */
  pieces: number;
}

// Amounts a kitchen's measures hold: ⅙ cup is no cup measure, so 2⅙ cups are 2 cups + 2⅔ tbsp.
const measures: Readonly<Record<string, readonly number[]>> = {
  cup: [...cupMeasures, 1],
  tbsp: [0, 0.5, 1],
  tsp: [0, 1 / 8, 1 / 4, 1 / 2, 3 / 4, 1],
};

const measurable = (unit: string, quantity: number): boolean => {
  const parts = measures[unit];
  return parts === undefined || parts.some((part) => near(quantity - Math.floor(quantity), part, 0.01));
};

// A single unit is kept as written while its total still reads well in it.
const outgrows: Readonly<Record<string, number>> = { tsp: 3, tbsp: 4, oz: 16, ml: 1000, g: 1000 };

function written(sum: Sum): string {
  if (sum.kind === "other") return `${amount(sum.quantity, sum.unit)}${sum.size === undefined ? "" : ` (${sum.size})`}`;
  const units = sum.units!;
  const only = units.every((unit) => unit === units[0]) ? units[0]! : undefined;
  if (only !== undefined && !(sum.quantity >= (outgrows[only] ?? Infinity)) && measurable(only, sum.quantity)) {
    return amount(sum.quantity, only);
  }
  const metric = units.filter((unit) => metricUnits.has(unit)).length;
  const isMetric = metric * 2 > units.length || (metric * 2 === units.length && metricUnits.has(units[0]!));
  if (sum.kind === "volume") return isMetric ? metricVolume(sum.base!) : kitchenVolume(sum.base!);
  return isMetric ? metricWeight(sum.base!) : usWeight(sum.base!);
}

/** The pieces added within their kind, in the order each kind first appears: '2 tbsp + 1¼ tsp + 4 sprigs'. */
export function formatKitchenTotal(pieces: readonly AmountPiece[]): string {
  const [only] = pieces;
  // One amount is shown as its line wrote it.
  if (only && pieces.length === 1) return `${amount(only.quantity, only.unit)}${only.size === undefined ? "" : ` (${only.size})`}`;
  const sums = new Map<string, Sum>();
  for (const piece of pieces) {
    const definition = piece.unit === undefined ? undefined : unitDefinitions.get(piece.unit);
    if (definition && definition.factor === 0) continue;
    const kind = definition?.siUnit === "ml" ? "volume" : definition?.siUnit === "g" ? "weight" : "other";
    // '2 pieces' of a food are two of it.
    const unit = piece.unit === "piece" && piece.size === undefined ? "" : piece.unit ?? "";
    const key = kind === "other" ? `${unit}\u0000${piece.size ?? ""}` : kind;
    const sum = sums.get(key);
    const same = sum?.units?.every((unit) => unit === piece.unit);
    if (sum) {
      sum.pieces += 1;
      sum.quantity = same || kind === "other" ? sum.quantity + piece.quantity : sum.quantity;
      if (kind !== "other") {
        sum.base! += piece.quantity * definition!.factor;
        sum.units!.push(piece.unit!);
        if (!same) sum.quantity = NaN;
      }
    } else {
      sums.set(key, {
        quantity: piece.quantity,
        ...(unit !== "" && { unit }),
        ...(piece.size !== undefined && { size: piece.size }),
        ...(kind !== "other" && { base: piece.quantity * definition!.factor, units: [piece.unit!] }),
        kind,
        pieces: 1,
      });
    }
  }
  // The measure most lines use first ('68 cloves + 1 head + 3 tbsp' of garlic); then a fixed
  // order, since rows of one food come in no set order: bare counts, volumes, weights, counted
  // units by name, larger sizes first and those of no size last.
  const rank = (sum: Sum) => (sum.kind === "volume" ? 1 : sum.kind === "weight" ? 2 : sum.unit === undefined ? 0 : 3);
  const sizeValue = (sum: Sum) => (sum.size === undefined ? -1 : readAmount(sum.size)?.value ?? 0);
  return [...sums.values()]
    .sort((a, b) => b.pieces - a.pieces || rank(a) - rank(b) || (a.unit ?? "").localeCompare(b.unit ?? "") || sizeValue(b) - sizeValue(a)
      || sizeOrder.compare(b.size ?? "", a.size ?? ""))
    .map(written)
    .join(" + ");
}
