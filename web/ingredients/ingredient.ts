import { withoutStrayMarks } from "./text";
import type { ParsedIngredient } from "./types";

type Fields = { -readonly [K in keyof ParsedIngredient]?: ParsedIngredient[K] | undefined } & {
  name: string;
  original: string;
};

/**
 * A `ParsedIngredient` with its fields in their fixed order and without absent ones; a name
 * keeps no bracket or comma left over from the words around it.
 */
export function ingredient(fields: Fields): ParsedIngredient {
  const result = {} as ParsedIngredient;
  if (fields.quantity !== undefined) result.quantity = fields.quantity;
  if (fields.quantitySI !== undefined) result.quantitySI = fields.quantitySI;
  if (fields.unit !== undefined) result.unit = fields.unit;
  if (fields.unitSI !== undefined) result.unitSI = fields.unitSI;
  if (fields.unitCategory !== undefined) result.unitCategory = fields.unitCategory;
  result.name = withoutStrayMarks(fields.name);
  if (fields.description !== undefined) result.description = fields.description;
  result.original = fields.original;
  if (fields.alternatives !== undefined) result.alternatives = fields.alternatives;
  if (fields.notes !== undefined) result.notes = fields.notes;
  return result;
}
