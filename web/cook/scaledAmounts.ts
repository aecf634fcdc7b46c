/** How a scaled amount is written so that it reads as the cook wrote it and agrees with its words. */
import { formatQuantity, type WrittenMeasure } from "../ingredients";

// Unit words written out that take a plural: "1 can" but "1½ cans".
const countableUnits = new Set([
  "bag", "bottle", "box", "bunch", "can", "carton", "clove", "container", "cup", "dash", "handful", "head", "jar",
  "package", "packet", "piece", "pinch", "pound", "ounce", "quart", "pint", "gallon", "slice", "sprig", "stalk",
  "stick", "tablespoon", "teaspoon", "tin", "gram", "kilogram", "litre", "liter", "millilitre", "milliliter",
  "knob", "wedge", "strip", "fillet", "breast", "thigh", "leg", "rib", "ear", "rack", "sheet", "cube", "bar", "bulb",
  "head", "loaf", "drop", "round", "leaf",
]);
const irregular = new Map([["leaf", "leaves"], ["loaf", "loaves"], ["half", "halves"], ["potato", "potatoes"], ["tomato", "tomatoes"]]);
const irregularSingular = new Map([...irregular].map(([one, many]) => [many, one] as const));

const pluralOf = (word: string) => {
  const lower = word.toLowerCase();
  const known = irregular.get(lower);
  if (known) return word.slice(0, 1) + known.slice(1);
  if (/[^aeiou]y$/i.test(word)) return `${word.slice(0, -1)}ies`;
  return /(?:ch|sh|x|s|z)$/i.test(word) ? `${word}es` : `${word}s`;
};

const singularOf = (word: string): string | undefined => {
  const lower = word.toLowerCase();
  const known = irregularSingular.get(lower);
  if (known) return word.slice(0, 1) + known.slice(1);
  if (/ies$/i.test(word) && word.length > 4) return `${word.slice(0, -3)}y`;
  if (/(?:ch|sh|x|ss|z)es$/i.test(word)) return word.slice(0, -2);
  if (/[^s]s$/i.test(word) && !/(?:us|is)$/i.test(word)) return word.slice(0, -1);
  return undefined;
};

/** A unit word in the number its amount needs: 'cup' after 2, 'cups' after ½. */
export const agreeingUnit = (word: string, amount: number): string => {
  if (amount > 1 && countableUnits.has(word.toLowerCase())) return pluralOf(word);
  if (amount <= 1) {
    const one = singularOf(word);
    if (one !== undefined && countableUnits.has(one.toLowerCase()) && pluralOf(one).toLowerCase() === word.toLowerCase()) return one;
  }
  return word;
};

// Foods that are the same counted one or many ('2 shrimp'), or that are never counted.
const uncounted = new Set(["shrimp", "fish", "salmon", "garlic", "rice", "sheep", "deer", "squid", "tuna", "cod", "bread", "asparagus", "hummus", "couscous", "molasses", "swiss", "floss"]);

/** A counted food's noun in the number its amount needs: '2 limes', '1 tomato'. */
export const agreeingNoun = (word: string, amount: number): string => {
  // Only a noun is made to agree: 'boneless', 'chopped' or 'frying' describe the food.
  if (!/^\p{L}[\p{L}'-]*$/u.test(word) || uncounted.has(word.toLowerCase()) || /(?:less|ed|ing)$/i.test(word)) return word;
  const plural = amount > 1;
  const one = singularOf(word);
  if (plural) return one === undefined ? pluralOf(word) : word;
  return one ?? word;
};

const slashFractions = new Map([
  ["½", "1/2"], ["⅓", "1/3"], ["⅔", "2/3"], ["¼", "1/4"], ["¾", "3/4"], ["⅕", "1/5"], ["⅖", "2/5"], ["⅗", "3/5"],
  ["⅘", "4/5"], ["⅙", "1/6"], ["⅚", "5/6"], ["⅛", "1/8"], ["⅜", "3/8"], ["⅝", "5/8"], ["⅞", "7/8"],
]);

const words = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"];

/** An amount no kitchen fraction writes ('⅛' halved, '⅙' halved) as a plain fraction: '1/16', '1/12', '1 3/16'. */
const plainFraction = (value: number): string | undefined => {
  const whole = Math.floor(value);
  const part = value - whole;
  for (const below of [2, 3, 4, 6, 8, 12, 16]) {
    const above = Math.round(part * below);
    if (above === 0 || above === below || Math.abs(part - above / below) > 0.001) continue;
    return [whole === 0 ? "" : String(whole), `${above}/${below}`].filter(Boolean).join(" ");
  }
  return undefined;
};

/**
 * An amount written the way the cook wrote this one: '1 1/2' where they wrote slashes, '1.25'
 * where they wrote points, '2,2' where they wrote a decimal comma, 'Two' where they wrote a word, else the kitchen way ('1½').
 */
export const writtenAmount = (value: number, style: WrittenMeasure["style"], as: string): string => {
  if (style === "decimal") return String(Math.round(value * 100) / 100);
  if (style === "comma") return String(Math.round(value * 100) / 100).replace(".", ",");
  if (style === "word" && Number.isInteger(value) && value >= 1 && value <= 12) {
    const word = words[value - 1]!;
    return /^\p{Lu}/u.test(as) ? word.charAt(0).toUpperCase() + word.slice(1) : word;
  }
  const kitchen = formatQuantity(value);
  if (kitchen.includes(".")) return plainFraction(value) ?? kitchen;
  if (style !== "slash") return kitchen;
  const glyph = kitchen.at(-1)!;
  const fraction = slashFractions.get(glyph);
  if (fraction === undefined) return kitchen;
  const whole = kitchen.slice(0, -1);
  return whole === "" ? fraction : `${whole} ${fraction}`;
};
