import { GLYPH_CLASS, startsWithQuantity } from "./text";
import { fractionGlyphs } from "./unitTables";

interface QuantityReading {
  value?: number;
  remaining: string;
}

/** One number of an amount as written, by its place in the text read. */
export interface AmountNumber {
  readonly start: number;
  readonly end: number;
  readonly value: number;
}

/** An amount read at the start of a text: one number, or the two ends of a range. */
interface AmountReading {
  /** For a range the upper end. */
  readonly value: number;
  /** How many characters the amount takes. */
  readonly length: number;
  readonly numbers: readonly AmountNumber[];
}

interface Form {
  pattern: RegExp;
  /** The value, or undefined when the form does not apply (a zero denominator). */
  read(match: RegExpExecArray): number | undefined;
  isRange?: true;
}

const G = `[${GLYPH_CLASS}]`;
// A comma before one or two digits is a decimal comma ('1,5 kg'); before three it may
// separate thousands ('1,500 g'), which cannot be told, so no decimal is read there.
const DECIMAL = String.raw`(?:\.\d+|,\d{1,2}(?!\d))`;
// A whole decimal number: the lookahead keeps backtracking from cutting it short.
const NUMBER = String.raw`\d+${DECIMAL}?(?![.,]?\d)`;

/** A number as written, with a decimal point or a decimal comma. */
const decimalValue = (written: string | undefined): number => Number((written ?? "").replace(",", "."));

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
  // '1 & 1/2', '2 & ¾', '2 and 1/4'
  {
    pattern: new RegExp(String.raw`^(\d+)(?:\s*&|\s+and)\s*(?:(${G})|(\d+)\s*\/\s*(\d+))`, "i"),
    read: (m) => wholePlus(m[1], m[2] ? glyph(m[2]) : quotient(m[3], m[4])),
  },
  // '1-1/2'
  { pattern: /^(\d+)-(\d+)\s*\/\s*(\d+)/, read: (m) => wholePlus(m[1], quotient(m[2], m[3])) },
  // '2-3', '1.5–2'; not '1 - 2/3' nor '1-1½', whose second part is no plain number
  {
    pattern: new RegExp(String.raw`^(${NUMBER})\s*[-–—]\s*(${NUMBER})(?!\s*[/${GLYPH_CLASS}])`),
    read: (m) => decimalValue(m[2]),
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
  // '2.5', '1,5'
  { pattern: new RegExp(String.raw`^(\d+${DECIMAL}?)`), read: (m) => decimalValue(m[1]) },
];

const SINGLE_FORMS = FORMS.filter((form) => !form.isRange);

interface Reading extends AmountReading {
  isRange?: true;
}

function single(value: number, start: number, end: number): Reading {
  return { value, length: end, numbers: [{ start, end, value }] };
}

function readFirst(forms: readonly Form[], text: string): Reading | undefined {
  for (const form of forms) {
    const match = form.pattern.exec(text);
    if (!match) continue;
    const value = form.read(match);
    if (value === undefined) continue;
    const length = match[0].length;
    if (!form.isRange) return single(value, 0, length);
    const lower = match[1]!;
    const upper = match[2]!;
    return {
      value,
      length,
      numbers: [
        { start: 0, end: lower.length, value: decimalValue(lower) },
        { start: length - upper.length, end: length, value },
      ],
      isRange: true,
    };
  }
  return undefined;
}

const RANGE_SEPARATOR = /^\s*(?:([-–—])|(?:to|or)(?=\s))\s*/i;

/**
 * Widens an amount to a range when another amount follows a dash, "to" or "or"
 * ('1/4-1/2', '2 to 3', '1 or 2'): the upper one counts. A smaller amount after
 * a dash is the fraction of a mixed number ('1 - 1/2').
 */
function extendToRange(first: Reading, text: string): Reading {
  const separator = RANGE_SEPARATOR.exec(text.slice(first.length));
  if (!separator) return first;
  const from = first.length + separator[0].length;
  const second = readFirst(SINGLE_FORMS, text.slice(from));
  if (!second) return first;
  const length = from + second.length;
  if (second.value >= first.value) {
    return {
      value: second.value,
      length,
      numbers: [{ start: 0, end: first.length, value: first.value }, { start: from, end: length, value: second.value }],
    };
  }
  const isDash = separator[1] !== undefined;
  if (isDash && Number.isInteger(first.value) && second.value < 1) return single(first.value + second.value, 0, length);
  return first;
}

/**
 * The amount that opens a text exactly at its first character ('1/4-1/2 cup'), with where
 * each of its numbers stands; undefined when the text opens with none.
 */
export function readAmount(text: string): AmountReading | undefined {
  if (!startsWithQuantity(text)) return undefined;
  const first = readFirst(FORMS, text);
  if (!first) return undefined;
  const { isRange: _, ...reading } = first.isRange ? first : extendToRange(first, text);
  return reading;
}

/** Reads the amount at the start of a text. */
export function parseQuantity(text: string): QuantityReading {
  const trimmed = text.trim();
  if (trimmed === "") return { remaining: "" };
  const reading = readAmount(trimmed);
  if (!reading) return { remaining: trimmed };
  return { value: reading.value, remaining: trimmed.slice(reading.length).trim() };
}
