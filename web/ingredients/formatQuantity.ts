import { fractionFormatOrder } from "./unitTables";

const CLOSE_ENOUGH = 0.02;

/** Drops binary noise so that decimal texts compare as written (0.25 - 0.23 is 0.02, not 0.0199…). */
function cleanDecimal(value: number): number {
  return Number(value.toPrecision(12));
}

/** Rounds to two decimals, halves upward, in the shortest decimal form. */
function twoDecimals(value: number): string {
  return String(Math.round(cleanDecimal(value * 100)) / 100);
}

/** Writes a quantity the kitchen way: '2', '1½', '0.1'. */
export function formatQuantity(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  if (value < 0) return `-${formatQuantity(-value)}`;
  if (Number.isInteger(value)) return String(value);
  const whole = Math.floor(value);
  const fraction = value - whole;
  for (const [fractionValue, glyph] of fractionFormatOrder) {
    if (cleanDecimal(Math.abs(fraction - fractionValue)) < CLOSE_ENOUGH) {
      return whole === 0 ? glyph : `${whole}${glyph}`;
    }
  }
  return twoDecimals(value);
}
