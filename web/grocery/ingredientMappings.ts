/** The user's own aisle choices: kept by normalised name, they win over the classifier on every device. */
import { RequiredText, type QueryRows } from "../store";
import { asIngredientMappingId } from "../data";
import { formKey } from "../ingredients";
import type { IngredientMapping, IngredientMappings } from "./aisles";
import type { GroceryStore } from "./groceryOperations";

/** When two devices stored the same key, the row read later wins. */
export const toIngredientMappings = (rows: QueryRows): IngredientMappings =>
  new Map(
    rows.map((row) => {
      const mapping = row as unknown as IngredientMapping;
      return [mapping.normalizedName, mapping] as const;
    }),
  );

export const saveIngredientMapping = (
  db: GroceryStore,
  mappings: IngredientMappings,
  name: string,
  aisle: string,
): void => {
  // Keyed with the food's form when it names one, so dried thyme can live apart from fresh.
  const key = formKey(name);
  if (![key, name, aisle].every((text) => RequiredText.from(text).ok)) {
    console.error("Failed to create ingredient mapping: invalid input");
    return;
  }
  const current = mappings.get(key);
  if (current) db.update("ingredientMappings", { id: asIngredientMappingId(current.id), aisle, displayName: name });
  else db.insert("ingredientMappings", { normalizedName: key, displayName: name, aisle });
};
