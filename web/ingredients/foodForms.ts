import { normalizeIngredientName } from "./nameKey";
import { readAmount } from "./parseQuantity";
import { parseIngredientLine } from "./parseIngredientLine";
import { capitalize } from "./text";
import type { ParsedIngredient } from "./types";

// Words that say a food is bought in another form: dried thyme and fresh thyme, ground ginger
// and a ginger root, frozen and fresh corn, crushed and whole tomatoes are different things to buy. The stored key leaves
// them out, so the form is kept beside it.
const FORM_WORDS = new Set(["dried", "ground", "frozen", "crushed"]);
// 'freshly ground pepper' is ground at the table: no other thing to buy.
const GRINDER = /\bfresh(?:ly)?[\s-]+(?:ground|cracked)\b/gi;

// Spices bought ground unless a line says otherwise: 'ground cumin' is the cumin of the jar.
const USUALLY_GROUND = new Set([
  "cumin", "cinnamon", "pepper", "pepper black", "pepper white", "nutmeg", "allspice", "cardamom", "paprika",
  "turmeric", "cayenne", "pepper cayenne", "chipotle", "sumac",
]);

/** The form a name says its food is bought in ('dried', 'ground'), or '' for none. */
export function foodForm(name: string): string {
  const words = name.toLowerCase().replace(/\([^)]*\)/g, " ").replace(GRINDER, " ").split(/[^a-z-]+/);
  const forms = new Set(words.filter((word) => FORM_WORDS.has(word)));
  if (forms.has("ground") && USUALLY_GROUND.has(normalizeIngredientName(name))) forms.delete("ground");
  return [...forms].sort().join(" ");
}

/**
 * The key of a food with its form: the stored key itself for a name without a form word, so
 * keys already stored (grocery rows, aisle choices) keep meaning what they meant; 'thyme (dried)'
 * for dried thyme, a text no stored key can be, since stored keys hold no brackets.
 */
export function formKey(name: string): string {
  const key = normalizeIngredientName(name);
  const form = foodForm(name);
  return form === "" ? key : `${key} (${form})`;
}

// 'Juice of 1 orange', 'zest and juice from ½ lime', 'Finely grated zest of 2 lemons'.
const PART_OF = /^(?:(?:the|fresh|freshly|squeezed|finely|grated)\s+)*(?:juice|zest|rind|peel)(?:\s+(?:and|&)\s+(?:juice|zest))?\s+(?:of|from)\s+(.+)$/i;

/**
 * The fruit to buy for a line that uses part of it ('Juice of 1 orange' is one orange), read
 * with its count; undefined for any other line.
 */
export function fruitOfPart(text: string): ParsedIngredient | undefined {
  const match = PART_OF.exec(text.trim());
  const rest = match?.[1]?.trim();
  if (!rest || !readAmount(rest)) return undefined;
  const fruit = parseIngredientLine(rest);
  if (fruit.quantity === undefined || fruit.unit !== undefined || fruit.name === "") return undefined;
  return { ...fruit, name: capitalize(fruit.name), original: text.trim() };
}
