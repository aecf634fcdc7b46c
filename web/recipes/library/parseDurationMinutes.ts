import { fractionGlyphs } from "../../ingredients";

const isoDuration = /^pt(?:(\d+)h)?(?:(\d+)m)?/;

const glyphs = [...fractionGlyphs.keys()].join("");
// An amount as a cook writes it: '1 1/2' or '1-1/2', '1/2', '1½', '½', '1.5' (or '1,5'), '2';
// never begun inside another number. Then the word that follows it, if any.
const amountAndWord = new RegExp(
  "(?<![\\d.,/])(?:(\\d+)(?:\\s+|-)(\\d+)\\s*/\\s*(\\d+)|(\\d+)\\s*/\\s*(\\d+)|(\\d+)?\\s*([" + glyphs +
    "])|(\\d+(?:[.,]\\d+)?))\\s*([a-z]*)",
  "g",
);

const minutesPerUnit = new Map<string, number>([
  ...["days", "day"].map((word) => [word, 24 * 60] as const),
  ...["hours", "hour", "hrs", "hr", "h"].map((word) => [word, 60] as const),
  ...["minutes", "minute", "mins", "min", "m"].map((word) => [word, 1] as const),
]);
// Times a recipe may give in other units; minutes cannot be read from them.
const otherTimeUnits = new Set([
  "seconds", "second", "secs", "sec", "s", "weeks", "week", "wks", "wk", "months", "month", "mos", "mo", "years",
  "year", "yrs", "yr",
]);

const amountOf = (match: RegExpExecArray): number | undefined => {
  const [, whole, numerator, denominator, fractionTop, fractionBottom, glyphWhole, glyph, decimal] = match;
  if (denominator !== undefined) return Number(denominator) === 0 ? undefined : Number(whole) + Number(numerator) / Number(denominator);
  if (fractionBottom !== undefined) return Number(fractionBottom) === 0 ? undefined : Number(fractionTop) / Number(fractionBottom);
  if (glyph !== undefined) return Number(glyphWhole ?? 0) + fractionGlyphs.get(glyph)!;
  return decimal === undefined ? undefined : Number(decimal.replace(",", "."));
};

/**
 * Minutes of a recipe time text such as 'PT1H30M', '1 hour 20 mins', '1½ hours' or '45';
 * nothing when no minutes can be read. The first amount of days, of hours and of minutes
 * are added up; a time given in other units ('5 months', '30 seconds') is unreadable. An ISO
 * duration without hours and minutes gives 0.
 */
export const parseDurationMinutes = (text: string | null | undefined): number | undefined => {
  if (!text) return undefined;
  const lower = text.toLowerCase().trim();
  const iso = isoDuration.exec(lower);
  if (iso) return Number(iso[1] ?? 0) * 60 + Number(iso[2] ?? 0);
  const firstOfUnit = new Map<number, number>();
  for (const match of lower.matchAll(amountAndWord)) {
    const word = match[9]!;
    if (otherTimeUnits.has(word)) return undefined;
    const perUnit = minutesPerUnit.get(word);
    const amount = amountOf(match);
    if (perUnit !== undefined && amount !== undefined && !firstOfUnit.has(perUnit)) firstOfUnit.set(perUnit, amount * perUnit);
  }
  let sum = [...firstOfUnit.values()].reduce((total, minutes) => total + minutes, 0);
  if (sum === 0 && /^\d+$/.test(lower)) sum = Number(lower);
  return sum > 0 ? Math.round(sum) : undefined;
};
