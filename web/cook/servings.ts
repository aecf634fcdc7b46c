import { formatQuantity, parseIngredientLine } from "../ingredients";

/** The first whole number in the servings text: 'Serves 4-6' gives 4. */
export const parseServingsCount = (servings: string | null | undefined): number | undefined => {
  const digits = servings?.match(/\d+/)?.[0];
  return digits === undefined ? undefined : Number.parseInt(digits, 10);
};

/** A line rewritten for the servings cooked; the recipe itself is never changed. */
export const scaleIngredientLine = (line: string, base: number, target: number): string => {
  if (base <= 0 || target <= 0 || base === target) return line;
  const parsed = parseIngredientLine(line);
  if (!parsed.quantity) return line;
  return [
    formatQuantity((parsed.quantity * target) / base),
    parsed.unit,
    parsed.name || undefined,
    parsed.description ? `(${parsed.description})` : undefined,
  ].filter(Boolean).join(" ");
};

/** How far quantities are scaled: 1 without a base. */
export const servingsRatio = (base: number, target: number): number => (base <= 0 || base === target ? 1 : target / base);
