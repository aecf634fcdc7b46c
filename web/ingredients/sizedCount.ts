import { readAmount } from "./parseQuantity";
import { GLYPH_CLASS } from "./text";

/** Number words a line may open with ('One 15-ounce can'), with their values. */
export const numberWords: ReadonlyMap<string, number> = new Map(
  ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"]
    .map((word, index) => [word, index + 1] as const),
);

const G = `[${GLYPH_CLASS}]`;
const SIZE_NUMBER = String.raw`(?:\d+\s+\d+\s*\/\s*\d+|\d+\s*\/\s*\d+|\d+(?:[.,]\d+)?\s*${G}?|${G})`;
// 'Ib' is a common slip for 'lb' in sizes ('One 1-Ib piece').
const SIZE_UNIT = String.raw`(?:inches|inch|in\.?|"|”|fl\.?\s*oz\.?|ounces?|oz\.?|pounds?|lbs?\.?|Ib|grams?|g|kg|ml|cm|litres?|liters?|l)`;
const SHAPE = String.raw`(?:-(?:thick|long|wide|diameter|round|square))?`;
const SIZE = `${SIZE_NUMBER}(?:\\s*-\\s*|\\s*)${SIZE_UNIT}${SHAPE}`;

/** A size in brackets: '14 oz', '½-inch', '1-Ib / 455g', '400 g each'. */
export const BRACKETED_SIZE = new RegExp(String.raw`^${SIZE}(?:\s*\/\s*${SIZE})?(?:\s+each)?$`, "iu");
// A count, then the size of each thing counted, hyphenated or glued ('15-ounce', '13oz.',
// '½-inch'), and a second size after a slash ('1-Ib / 455g').
const SIZED = new RegExp(String.raw`^(\S+?)\s+(${SIZE}(?:\s*\/\s*${SIZE})?)(?=\s|$)`, "iu");
const HYPHENATED = /-\s*[a-z"”]/i;
const CONTAINER_NEXT = /^\s+(?:cans?|tins?|jars?|bottles?|packages?|pkgs?|packs?|box(?:es)?|bags?|pieces?|knobs?|cartons?|containers?|loaf|loaves|sticks?)\b/i;

/** A count at the start of a text, as a number; a number word counts too. */
export interface SizedCount {
  readonly count: number;
  /** Where the count is written. */
  readonly countEnd: number;
  /** The size of each thing counted, as written ('15-ounce'), and where it ends. */
  readonly size: string;
  readonly sizeStart: number;
  readonly end: number;
}

const countOf = (written: string): number | undefined => {
  const word = numberWords.get(written.toLowerCase());
  if (word !== undefined) return word;
  const amount = readAmount(written);
  return amount && amount.length === written.length ? amount.value : undefined;
};

/**
 * '1 15-ounce can', 'One 1-Ib / 455g piece', '1 ½-inch knob': how many things, and the size
 * of each, which belongs to the amount and not to the food's name.
 */
export function readSizedCount(text: string): SizedCount | undefined {
  const match = SIZED.exec(text);
  if (!match) return undefined;
  const [whole, written = "", size = ""] = match;
  const count = countOf(written);
  if (count === undefined) return undefined;
  // Without a hyphen ('1 13oz. can', '1 28 oz can') a size counts only before a container:
  // '2 1/2g yeast' is two and a half grams.
  if (!HYPHENATED.test(size) && !CONTAINER_NEXT.test(text.slice(whole.length))) return undefined;
  const sizeStart = whole.length - size.length;
  return { count, countEnd: written.length, size, sizeStart, end: whole.length };
}

const LEADING_NUMBER_WORD = /^(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\s+(?!of\b)/i;

/** A number word that opens a text as its amount ('Two eggs'), with its length. */
export function readNumberWord(text: string): { value: number; length: number } | undefined {
  const match = LEADING_NUMBER_WORD.exec(text);
  if (!match) return undefined;
  return { value: numberWords.get(match[1]!.toLowerCase())!, length: match[1]!.length };
}
