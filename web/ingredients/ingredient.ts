import type { ParsedIngredient } from "./types";

type Fields = { -readonly [K in keyof ParsedIngredient]?: ParsedIngredient[K] | undefined } & {
  name: string;
  original: string;
};

const FIELD_ORDER: readonly (keyof ParsedIngredient)[] = [
  "quantity", "quantitySI", "unit", "unitSI", "unitCategory", "name", "description", "original", "alternatives", "notes",
];

/** A `ParsedIngredient` with its fields in their fixed order and without absent ones. */
export function ingredient(fields: Fields): ParsedIngredient {
  const result: Record<string, unknown> = {};
  for (const key of FIELD_ORDER) {
    if (fields[key] !== undefined) result[key] = fields[key];
  }
  return result as unknown as ParsedIngredient;
}
