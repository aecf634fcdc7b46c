import { formatQuantity, parseIngredientLine } from "../ingredients";

/** The first whole number in the servings text: 'Serves 4-6' gives 4. */
export const parseServingsCount = (servings: string | null | undefined): number | undefined => {
  const digits = servings?.match(/\d+/)?.[0];
  return digits === undefined ? undefined : Number.parseInt(digits, 10);
};

const fractionCharacters = "½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞";
// The amount a line starts with: a mixed number, a fraction, a decimal or a range.
const leadingAmount = new RegExp(
  `^\\s*(?:\\d+(?:\\s+|-)\\d+/\\d+|\\d+\\s*[${fractionCharacters}]|\\d+/\\d+|[${fractionCharacters}]|\\d+(?:[.,]\\d+)?(?:\\s*(?:-|–|to)\\s*\\d+(?:[.,]\\d+)?)?)`,
);

// Unit words written out that take a plural: "1 can" but "1½ cans".
const countableUnits = new Set([
  "bag", "bottle", "box", "bunch", "can", "carton", "clove", "container", "cup", "dash", "handful", "head", "jar",
  "package", "packet", "piece", "pinch", "pound", "ounce", "quart", "pint", "gallon", "slice", "sprig", "stalk",
  "stick", "tablespoon", "teaspoon", "tin",
]);
const pluralOf = (word: string) => (/(?:ch|sh|x|s)$/i.test(word) ? `${word}es` : `${word}s`);
const singularOf = (word: string) => {
  for (const candidate of [word.replace(/es$/i, ""), word.replace(/s$/i, "")])
    if (candidate !== word && countableUnits.has(candidate.toLowerCase()) && pluralOf(candidate).toLowerCase() === word.toLowerCase()) return candidate;
  return undefined;
};

/** The unit word after the amount (past a size in brackets) in the number the new amount needs. */
const agreeUnit = (rest: string, amount: number): string =>
  rest.replace(/^(\s*(?:\([^)]*\)\s*)?)([A-Za-z]+)/, (whole, before: string, word: string) => {
    if (amount > 1 && countableUnits.has(word.toLowerCase())) return before + pluralOf(word);
    const singular = amount <= 1 ? singularOf(word) : undefined;
    return singular === undefined ? whole : before + singular;
  });

/**
 * A line rewritten for the servings cooked; the recipe itself is never changed.
 * Only the amount the line starts with changes (a size in brackets, the words and
 * their capitals stay as written, the unit word agreeing with the new amount);
 * a line whose amount stands elsewhere is rebuilt from its parsed parts.
 */
export const scaleIngredientLine = (line: string, base: number, target: number): string => {
  if (base <= 0 || target <= 0 || base === target) return line;
  const parsed = parseIngredientLine(line);
  if (!parsed.quantity) return line;
  const amount = (parsed.quantity * target) / base;
  const written = leadingAmount.exec(line);
  if (written) return `${formatQuantity(amount)}${agreeUnit(line.slice(written[0].length), amount)}`;
  return [
    formatQuantity(amount),
    parsed.unit,
    parsed.name || undefined,
    parsed.description ? `(${parsed.description})` : undefined,
  ].filter(Boolean).join(" ");
};

/** How far quantities are scaled: 1 without a base. */
export const servingsRatio = (base: number, target: number): number => (base <= 0 || base === target ? 1 : target / base);
