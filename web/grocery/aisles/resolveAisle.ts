import { foodForm, formKey, nameMatchStopWords, normalizeIngredientName } from "../../ingredients";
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
// by its plain key, which is how every choice stored so far is keyed, then one stored for the
// same name spelt with other hyphens or spaces. The classifier gets the name as received: its
// own normalising is one of its steps.
export const aisleFromMappings = (mappings: IngredientMappings, name: string): string =>
  mappings.get(formKey(name))?.aisle ?? mappings.get(normalizeIngredientName(name))?.aisle
    ?? spellingMatch(mappings, name)?.aisle ?? aisleOfForm(name, classifyAisle(name));

// Stored keys, and keys of names, spelt alike: hyphens part words as spaces do ('extra-virgin oil
// olive' is 'extra oil olive virgin'), or no space parts them at all ('corn starch', 'cornstarch').
const spellings = (key: string): string[] => {
  const words = key.replace(/-/g, " ").split(" ").filter((word) => word !== "" && !nameMatchStopWords.has(word)).sort();
  return [words.join(" "), words.join("")];
};

const spellingIndexes = new WeakMap<IngredientMappings, ReadonlyArray<ReadonlyMap<string, IngredientMapping>>>();

const spellingIndex = (mappings: IngredientMappings) => {
  let index = spellingIndexes.get(mappings);
  if (!index) {
    const bySpaced = new Map<string, IngredientMapping>();
    const byJoined = new Map<string, IngredientMapping>();
    for (const [key, mapping] of mappings) {
      const [spaced, joined] = spellings(key);
      if (spaced) bySpaced.set(spaced, mapping);
      if (joined) byJoined.set(joined, mapping);
    }
    spellingIndexes.set(mappings, (index = [bySpaced, byJoined]));
  }
  return index;
};

// Only the plain key: a food in another form is kept apart by its own choice.
const spellingMatch = (mappings: IngredientMappings, name: string): IngredientMapping | undefined => {
  if (mappings.size === 0 || foodForm(name) !== "") return undefined;
  const [bySpaced, byJoined] = spellingIndex(mappings);
  const [spaced, joined] = spellings(normalizeIngredientName(name));
  return (spaced ? bySpaced!.get(spaced) : undefined) ?? (joined ? byJoined!.get(joined) : undefined);
};

// Dried fruit is sold beside the fresh.
const FRUIT = /berr|raisin|apricot|\bdates?\b|\bfigs?\b|cherr|mango|apple|prune|currant|sultana|pineapple|coconut/i;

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
