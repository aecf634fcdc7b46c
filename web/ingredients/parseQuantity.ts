import { GLYPH_CLASS, startsWithQuantity } from "./text";
import { fractionGlyphs } from "./unitTables";

export interface QuantityReading {
  value?: number;
  remaining: string;
}

interface Form {
  pattern: RegExp;
  /** The value, or undefined when the form does not apply (a zero denominator). */
  read(match: RegExpExecArray): number | undefined;
  isRange?: true;
}

const G = `[${GLYPH_CLASS}]`;
// A whole decimal number: the lookahead keeps backtracking from cutting it short.
const NUMBER = String.raw`\d+(?:\.\d+)?(?!\.?\d)`;

function glyph(text: string | undefined): number {
  return fractionGlyphs.get(text ?? "") ?? 0;
}

function quotient(numerator: string | undefined, denominator: string | undefined): number | undefined {
  const below = Number(denominator);
  return below === 0 ? undefined : Number(numerator) / below;
}

function wholePlus(whole: string | undefined, fraction: number | undefined): number | undefined {
  return fraction === undefined ? undefined : Number(whole) + fraction;
}

/** The forms of an amount, in the order they are tried. */
const FORMS: readonly Form[] = [
  // '1 & 1/2', '2 & ¾'
  {
    pattern: new RegExp(String.raw`^(\d+)\s*&\s*(?:(${G})|(\d+)\s*\/\s*(\d+))`),
    read: (m) => wholePlus(m[1], m[2] ? glyph(m[2]) : quotient(m[3], m[4])),
  },
  // '1-1/2'
  { pattern: /^(\d+)-(\d+)\s*\/\s*(\d+)/, read: (m) => wholePlus(m[1], quotient(m[2], m[3])) },
  // '2-3', '1.5–2'; not '1 - 2/3' nor '1-1½', whose second part is no plain number
  {
    pattern: new RegExp(String.raw`^(${NUMBER})\s*[-–—]\s*(${NUMBER})(?!\s*[/${GLYPH_CLASS}])`),
    read: (m) => Number(m[2]),
    isRange: true,
  },
  // '1½', '1 ½'
  { pattern: new RegExp(String.raw`^(\d+)\s*(${G})`), read: (m) => wholePlus(m[1], glyph(m[2])) },
  // '½'
  { pattern: new RegExp(`^(${G})`), read: (m) => glyph(m[1]) },
  // '1 1/2'
  { pattern: /^(\d+)\s+(\d+)\s*\/\s*(\d+)/, read: (m) => wholePlus(m[1], quotient(m[2], m[3])) },
  // '3/4'
  { pattern: /^(\d+)\s*\/\s*(\d+)/, read: (m) => quotient(m[1], m[2]) },
  // '2.5'
  { pattern: /^(\d+(?:\.\d+)?)/, read: (m) => Number(m[1]) },
];

const SINGLE_FORMS = FORMS.filter((form) => !form.isRange);

interface Reading {
  value: number;
  rest: string;
  isRange?: true;
}

function readFirst(forms: readonly Form[], text: string): Reading | undefined {
  for (const form of forms) {
    const match = form.pattern.exec(text);
    if (!match) continue;
    const value = form.read(match);
    if (value !== undefined) return { value, rest: text.slice(match[0].length), ...(form.isRange && { isRange: true }) };
  }
  return undefined;
}

const RANGE_SEPARATOR = /^\s*(?:([-–—])|(?:to|or)(?=\s))\s*/i;

/**
 * Widens an amount to a range when another amount follows a dash, "to" or "or"
 * ('1/4-1/2', '2 to 3', '1 or 2'): the upper one counts. A smaller amount after
 * a dash is the fraction of a mixed number ('1 - 1/2').
 */
function extendToRange(first: Reading): Reading {
  const separator = RANGE_SEPARATOR.exec(first.rest);
  if (!separator) return first;
  const second = readFirst(SINGLE_FORMS, first.rest.slice(separator[0].length));
  if (!second) return first;
  if (second.value >= first.value) return second;
  const isDash = separator[1] !== undefined;
  if (isDash && Number.isInteger(first.value) && second.value < 1) {
    return { value: first.value + second.value, rest: second.rest };
  }
  return first;
}

/** Reads the amount at the start of a text. */
export function parseQuantity(text: string): QuantityReading {
  const trimmed = text.trim();
  if (trimmed === "") return { remaining: "" };
  // Every form opens with a digit or a fraction character.
  if (!startsWithQuantity(trimmed)) return { remaining: trimmed };
  const first = readFirst(FORMS, trimmed);
  if (!first) return { remaining: trimmed };
  const reading = first.isRange ? first : extendToRange(first);
  return { value: reading.value, remaining: reading.rest.trim() };
}
