import { fractionGlyphs } from "../ingredients";

// A text that begins like an ISO 8601 duration is read as one or not at all.
const looksIso = /^[-+]?p(?:t|\d)/;
const n = "(\\d+(?:[.,]\\d+)?)";
// Years, months and weeks only as 0: their minutes would be no cooking time. Days also after
// the T, as some pages write them ('PT0D0H30M').
const isoDuration = new RegExp(
  `^p(?:${n}y)?(?:${n}m)?(?:${n}w)?(?:${n}d)?(?:t(?:${n}d)?(?:${n}h)?(?:${n}m)?(?:${n}s)?)?$`,
);

const isoMinutes = (text: string): number | undefined => {
  const match = isoDuration.exec(text);
  if (!match || text.endsWith("t")) return undefined;
  const [, years, months, weeks, days, daysAfterT, hours, minutes, seconds] = match.map((part) =>
    part === undefined ? 0 : Number(part.replace(",", ".")));
  if (years || months || weeks) return undefined;
  return Math.round((days! + daysAfterT!) * 24 * 60 + hours! * 60 + minutes! + seconds! / 60);
};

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
 * are added up; a time given in other units ('5 months', '30 seconds') is unreadable. Only a
 * whole, valid ISO duration reads as one, its seconds rounded ('PT20S' is 0); a negative or
 * malformed one ('PTundefinedM') is unreadable.
 */
export const parseDurationMinutes = (text: string | null | undefined): number | undefined => {
  if (!text) return undefined;
  const lower = text.toLowerCase().trim();
  if (looksIso.test(lower)) return isoMinutes(lower);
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
