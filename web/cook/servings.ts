import { formatQuantity, parseIngredientLine, readLineAmounts, type WrittenMeasure } from "../ingredients";

/** The first whole number in the servings text: 'Serves 4-6' gives 4. */
export const parseServingsCount = (servings: string | null | undefined): number | undefined => {
  const digits = servings?.match(/\d+/)?.[0];
  return digits === undefined ? undefined : Number.parseInt(digits, 10);
};

// Unit words written out that take a plural: "1 can" but "1½ cans".
const countableUnits = new Set([
  "bag", "bottle", "box", "bunch", "can", "carton", "clove", "container", "cup", "dash", "handful", "head", "jar",
  "package", "packet", "piece", "pinch", "pound", "ounce", "quart", "pint", "gallon", "slice", "sprig", "stalk",
  "stick", "tablespoon", "teaspoon", "tin", "gram", "kilogram", "litre", "liter", "millilitre", "milliliter",
]);
const pluralOf = (word: string) => (/(?:ch|sh|x|s)$/i.test(word) ? `${word}es` : `${word}s`);
const singularOf = (word: string) => {
  for (const candidate of [word.replace(/es$/i, ""), word.replace(/s$/i, "")])
    if (candidate !== word && countableUnits.has(candidate.toLowerCase()) && pluralOf(candidate).toLowerCase() === word.toLowerCase()) return candidate;
  return undefined;
};

/** A unit word in the number its amount needs: 'cup' after 2, 'cups' after ½. */
const agreeing = (word: string, amount: number): string => {
  if (amount > 1 && countableUnits.has(word.toLowerCase())) return pluralOf(word);
  return (amount <= 1 && singularOf(word)) || word;
};

const slashFractions = new Map([
  ["½", "1/2"], ["⅓", "1/3"], ["⅔", "2/3"], ["¼", "1/4"], ["¾", "3/4"], ["⅕", "1/5"], ["⅖", "2/5"], ["⅗", "3/5"],
  ["⅘", "4/5"], ["⅙", "1/6"], ["⅚", "5/6"], ["⅛", "1/8"], ["⅜", "3/8"], ["⅝", "5/8"], ["⅞", "7/8"],
]);

/**
 * An amount written the way the cook wrote this one: '1 1/2' where they wrote slashes, '1.25'
 * where they wrote points, else the kitchen way ('1½'). The number is always the one given.
 */
const written = (value: number, style: WrittenMeasure["style"]): string => {
  if (style === "decimal") return String(Math.round(value * 100) / 100);
  const kitchen = formatQuantity(value);
  if (style !== "slash") return kitchen;
  const glyph = kitchen.at(-1)!;
  const fraction = slashFractions.get(glyph);
  if (fraction === undefined) return kitchen;
  const whole = kitchen.slice(0, -1);
  return whole === "" ? fraction : `${whole} ${fraction}`;
};

interface Rewrite {
  readonly start: number;
  readonly end: number;
  readonly text: string;
}

const rewritesOf = (line: string, measure: WrittenMeasure, ratio: number): Rewrite[] => {
  const rewrites: Rewrite[] = measure.numbers.map(({ start, end, value }) => ({ start, end, text: written(value * ratio, measure.style) }));
  if (measure.unit) {
    const { start, end } = measure.unit;
    rewrites.push({ start, end, text: agreeing(line.slice(start, end), measure.value * ratio) });
  }
  return rewrites;
};

/**
 * A line rewritten for the servings cooked; the recipe itself is never changed. Every amount
 * of the line's food is scaled where it stands (both ends of a range, an amount added with
 * "plus", the same amount in other units after a slash or in brackets, the amount of a food
 * offered instead), written as the cook
 * wrote it, and the words, capitals and a container's size stay as written. A line whose
 * amount stands elsewhere is rebuilt from its parsed parts.
 */
export const scaleIngredientLine = (line: string, base: number, target: number): string => {
  if (base <= 0 || target <= 0 || base === target) return line;
  const parsed = parseIngredientLine(line);
  if (!parsed.quantity) return line;
  const ratio = target / base;
  if (/^\s*[\d½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞]/.test(line)) {
    const amounts = readLineAmounts(line);
    // An amount that cannot be told for sure ('1,5 kg') is better shown as written than wrong.
    if (!amounts) return line;
    const rewrites = [...amounts.measures, ...amounts.equivalents, ...amounts.alternatives]
      .flatMap((measure) => rewritesOf(line, measure, ratio))
      .sort((a, b) => b.start - a.start);
    let scaled = line;
    let before = Infinity;
    for (const { start, end, text } of rewrites) {
      if (end > before) continue;
      scaled = scaled.slice(0, start) + text + scaled.slice(end);
      before = start;
    }
    return scaled;
  }
  return [
    formatQuantity(parsed.quantity * ratio),
    parsed.unit,
    parsed.name || undefined,
    parsed.description ? `(${parsed.description})` : undefined,
  ].filter(Boolean).join(" ");
};

/** How far quantities are scaled: 1 without a base. */
export const servingsRatio = (base: number, target: number): number => (base <= 0 || base === target ? 1 : target / base);
