import { foodForm, formKey, normalizeIngredientName } from "../../ingredients";
import { classifyAisle } from "./classifyAisle";

/** The user's choice of aisle for every item whose normalised name is `normalizedName`. */
export interface IngredientMapping {
  readonly id: string;
  readonly normalizedName: string;
  readonly displayName: string;
  readonly aisle: string;
}

export type IngredientMappings = ReadonlyMap<string, IngredientMapping>;

/** Gives the aisle of a name: the user's mapping of its normalised name first, then the classifier. */
export type AisleResolver = (name: string) => string;

// A choice made for the food in its form ('thyme (dried)') first, then one made for the food
// by its plain key, which is how every choice stored so far is keyed. The classifier gets the
// name as received: its own normalising is one of its steps.
export const aisleFromMappings = (mappings: IngredientMappings, name: string): string =>
  mappings.get(formKey(name))?.aisle ?? mappings.get(normalizeIngredientName(name))?.aisle ?? aisleOfForm(name, classifyAisle(name));

// Dried fruit is sold beside the fresh.
const FRUIT = /berr|raisin|apricot|dates?|figs?|cherr|mango|apple|prune|currant|sultana|pineapple|coconut/i;

/**
 * A food the produce aisle sells fresh is found elsewhere in another form: dried or ground
 * herbs, onion and ginger with the spices, frozen vegetables in the freezers.
 */
const aisleOfForm = (name: string, classified: string): string => {
  if (classified !== "Produce") return classified;
  const form = foodForm(name);
  if (form.includes("frozen")) return "Frozen Foods";
  if ((form.includes("dried") || form.includes("ground")) && !FRUIT.test(name)) return "Spices and Seasonings";
  return classified;
};
