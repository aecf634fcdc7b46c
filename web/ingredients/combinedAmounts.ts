import { parseQuantity } from "./parseQuantity";
import { parseUnit } from "./parseUnit";
import { WORD_END } from "./text";
import { unitDefinitions } from "./unitTables";

// '2 x 400g tins tomatoes' is '2 (400g) tins tomatoes': the size of each of the items counted.
const MULTIPLIED_SIZE = new RegExp(
  String.raw`^(\d+(?:\.\d+)?)\s*[x×]\s*(\d+(?:\.\d+)?\s*(?:g|kg|ml|l|oz|lb)${WORD_END})`,
  "iu",
);

/** Writes a multiplied size ('2 x 400g') as a size in parentheses ('2 (400g)'). */
export function sizeInParentheses(line: string): string {
  return line.replace(MULTIPLIED_SIZE, "$1 ($2)");
}

const PLUS = /^(?:\+|plus(?=\s))\s*/i;

interface Amount {
  quantity?: number;
  unit?: string;
  remaining: string;
}

/**
 * Adds a second amount joined by "+" or "plus" in a unit of the same base ('1 cup + 2 tbsp
 * flour' is 1⅛ cups of flour); anything else is left as it is.
 */
export function addPlusAmount(amount: Amount): Amount {
  const plus = PLUS.exec(amount.remaining);
  if (!plus || amount.quantity === undefined || amount.unit === undefined) return amount;
  const first = unitDefinitions.get(amount.unit);
  const second = parseQuantity(amount.remaining.slice(plus[0].length));
  if (!first || first.factor === 0 || second.value === undefined) return amount;
  const secondUnit = parseUnit(second.remaining);
  const other = secondUnit.unit === undefined ? undefined : unitDefinitions.get(secondUnit.unit);
  if (!other || other.siUnit !== first.siUnit || other.factor === 0) return amount;
  return {
    quantity: amount.quantity + (second.value * other.factor) / first.factor,
    unit: amount.unit,
    remaining: secondUnit.remaining,
  };
}
