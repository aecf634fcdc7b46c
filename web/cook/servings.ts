import { parseIngredientLine, readLineAmounts, type WrittenMeasure } from "../ingredients";
import { agreeingNoun, agreeingUnit, writtenAmount } from "./scaledAmounts";

/** The first whole number in the servings text: 'Serves 4-6' gives 4. */
export const parseServingsCount = (servings: string | null | undefined): number | undefined => {
  const digits = servings?.match(/\d+/)?.[0];
  return digits === undefined ? undefined : Number.parseInt(digits, 10);
};

interface Rewrite {
  readonly start: number;
  readonly end: number;
  readonly text: string;
}

const compoundText = (measure: WrittenMeasure, value: number): string => {
  const { larger, smaller } = measure.compound!;
  const perLarger = 16;
  const total = Math.round(value * 2) / 2;
  const big = Math.floor(total / perLarger);
  const small = total - big * perLarger;
  if (big === 0) return `${writtenAmount(small, measure.style, "")} ${smaller}`;
  return small === 0 ? `${big} ${larger}` : `${big} ${larger} ${writtenAmount(small, measure.style, "")} ${smaller}`;
};

// The counted food's noun after a unitless amount: '1 lime', 'Juice of 1 lime', '2 lemon wedges, for serving'.
const COUNTED_NOUN = /^((?:[\p{L}'-]+\s+){0,2})([\p{L}'-]+)(?=\s*(?:$|[,(;]))/u;

const rewritesOf = (line: string, measure: WrittenMeasure, ratio: number, offset: number): Rewrite[] => {
  const value = measure.value * ratio;
  if (measure.compound) {
    return [{ start: offset + measure.compound.start, end: offset + measure.end, text: compoundText(measure, value) }];
  }
  const rewrites: Rewrite[] = measure.numbers.map(({ start, end, value: number }) => ({
    start: offset + start,
    end: offset + end,
    text: writtenAmount(number * ratio, measure.style, line.slice(offset + start, offset + end)),
  }));
  if (measure.unit) {
    const { start, end } = measure.unit;
    rewrites.push({ start: offset + start, end: offset + end, text: agreeingUnit(line.slice(offset + start, offset + end), value) });
  } else if (measure.style !== "comma") {
    // (A decimal comma is written in languages whose nouns take no English plural: '5 deciliter sødmælk'.)
    const after = offset + measure.end;
    const gap = /^\s+/.exec(line.slice(after))?.[0].length ?? 0;
    const noun = COUNTED_NOUN.exec(line.slice(after + gap));
    if (gap > 0 && noun) {
      const at = after + gap + noun[1]!.length;
      rewrites.push({ start: at, end: at + noun[2]!.length, text: agreeingNoun(noun[2]!, value) });
    }
  }
  return rewrites;
};

// Where an amount stands in a line that does not open with one: 'Juice of 1 lime', 'Parsley, 1 bunch',
// 'Scant 2 cups broth', 'Vinegar, ~15 g'. A number glued to a dash, a mark or a letter is a size, a percentage or a name.
const LATER_AMOUNT = /(?<=^|[\s,:;(~≈])(?=[0-9½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞])(?![0-9./]*\s*(?:-\s*\p{L}|%|°|x\s*\d|×))/u;

/** The amounts of a line and where the reading starts: at the line's start, at a number word, or at its first amount. */
const amountsOf = (line: string) => {
  const opening = readLineAmounts(line);
  if (opening || /^\s*[0-9½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞]/u.test(line)) return opening && { amounts: opening, offset: 0 };
  const later = LATER_AMOUNT.exec(line);
  if (!later) return undefined;
  const amounts = readLineAmounts(line.slice(later.index));
  return amounts && { amounts, offset: later.index };
};

/**
 * A line rewritten for the servings cooked; the recipe itself is never changed. Every amount
 * of the line's food is scaled where it stands, wherever in the line it stands (both ends of a
 * range, an amount added with "plus", the same amount in other units after a slash or in
 * brackets, the amount of a food offered instead or made ready with it), written as the cook
 * wrote it, with its unit and a counted food's noun agreeing; the other words, capitals and a
 * container's size stay as written. A line whose amount cannot be read for sure ('1,5 kg') is
 * shown as written rather than with a wrong number.
 */
export const scaleIngredientLine = (line: string, base: number, target: number): string => {
  if (base <= 0 || target <= 0 || base === target) return line;
  const found = amountsOf(line);
  if (!found) return line;
  const { amounts, offset } = found;
  if (!amounts.measures[0]!.value) return line;
  if (offset === 0 && !parseIngredientLine(line).quantity) return line;
  const ratio = target / base;
  const scaledPart = line.slice(offset);
  const rewrites = [...amounts.measures, ...amounts.equivalents, ...amounts.alternatives, ...amounts.others]
    .flatMap((measure) => rewritesOf(scaledPart, measure, ratio, 0))
    .sort((a, b) => b.start - a.start);
  let scaled = scaledPart;
  let before = Infinity;
  for (const { start, end, text } of rewrites) {
    if (end > before) continue;
    scaled = scaled.slice(0, start) + text + scaled.slice(end);
    before = start;
  }
  return line.slice(0, offset) + scaled;
};

/** How far quantities are scaled: 1 without a base. */
export const servingsRatio = (base: number, target: number): number => (base <= 0 || base === target ? 1 : target / base);
