/**
 * Where a line writes its amounts, so that they can be rewritten in place: the amount that
 * opens it (with any added to it by "plus"), the same amount in other units (after a slash,
 * or in brackets), the amounts of foods offered instead, and the size of a container it
 * counts, which describes the container and not how much of it is used.
 */
import { readAmount, type AmountNumber } from "./parseQuantity";
import { BRACKETED_SIZE, readNumberWord, readSizedCount } from "./sizedCount";
import { gluedUnits, unitAliases, unitDefinitions } from "./unitTables";

/** A unit word as written, and the unit it names. */
export interface WrittenUnit {
  readonly start: number;
  readonly end: number;
  readonly unit: string;
}

/** An amount as written in the line: its numbers (both ends of a range), and its unit if any. */
export interface WrittenMeasure {
  /** For a range the upper end. */
  readonly value: number;
  readonly numbers: readonly AmountNumber[];
  readonly unit?: WrittenUnit;
  readonly end: number;
  /**
   * How the amount is written: with a slash ('1/2'), a fraction character ('½'), a point ('1.5'),
   * a decimal comma ('1,5'), whole, or as a word ('One').
   */
  readonly style: "slash" | "glyph" | "decimal" | "comma" | "whole" | "word";
  /** An amount written in two units ('1 lb 10 oz'): its span, and the two units; `value` is in the smaller. */
  readonly compound?: { readonly start: number; readonly larger: string; readonly smaller: string };
}

interface LineAmounts {
  /** The amount that opens the line, then any added to it ('1 tbsp plus 1 tsp'). */
  readonly measures: readonly WrittenMeasure[];
  /** The same food measured in other units ('60 g/2¼ oz', '⅓ cup (80 ml)'). */
  readonly equivalents: readonly WrittenMeasure[];
  /** The amounts of other foods offered instead ('1 cup milk / 240 ml water', '… or 1 cup dry rice'). */
  readonly alternatives: readonly WrittenMeasure[];
  /** The size of each container counted ('1 (28 oz) can', '1 can beans (19 oz)'), as written. */
  readonly size?: string;
  /** Amounts of something else the food is made ready with ('1 egg, beaten with 2 tbsp water'). */
  readonly others: readonly WrittenMeasure[];
}

// Containers whose size in brackets says how big each one is, not how much is used.
const containerUnits = new Set(["can", "tin", "jar", "bottle", "pkg", "box", "bag"]);

const SPACES = /\s*/y;
const WORD = /[^\s/(),;]+/y;
const TWO_WORDS = /([^\s/(),;]+)\s+([^\s/(),;]+)/y;
const TRAILING_PUNCTUATION = /[.,;:!?]$/;
const PLUS = /\s*(?:\+|plus(?=\s))\s*/iy;
const SLASH = /\s*\/\s*/y;
const BRACKET = /\s*\(([^()]*)\)/y;
const TIMES_SIZE = /\s*[x×]\s*(\d+(?:\.\d+)?\s*(?:g|kg|ml|l|oz|lb))(?![\p{L}\p{N}])/iuy;
// Words that may stand before an equivalent amount: '(about 2 cups)'.
const ROUGHLY = /(?:about|approx\.?|approximately|around|roughly|ca\.|~|≈)\s*/iy;
const EQUIVALENT_SEPARATOR = /\s*(?:\/|\||,|;|=|\+|or(?=\s))\s*/iy;
const SIZE = BRACKETED_SIZE;
// A decimal comma or a thousands separator: which one it is cannot be told, so no amount is read.
const AMBIGUOUS_COMMA = /[.,]\d/y;

const sticky = (pattern: RegExp, text: string, at: number): RegExpExecArray | null => {
  pattern.lastIndex = at;
  return pattern.exec(text);
};

const skipSpaces = (text: string, at: number): number => at + (sticky(SPACES, text, at)?.[0].length ?? 0);

const lookUp = (spelling: string): string | undefined => unitAliases.get(spelling) ?? unitAliases.get(spelling.toLowerCase());

/** The unit written at `at`, read as the line parser reads one. */
const unitAt = (line: string, at: number): WrittenUnit | undefined => {
  const two = sticky(TWO_WORDS, line, at);
  const pair = two && unitAliases.get(`${two[1]} ${two[2]}`.toLowerCase());
  if (two && pair) return { start: at, end: at + two[0].length, unit: pair };
  const word = sticky(WORD, line, at)?.[0];
  if (!word) return undefined;
  const bare = word.replace(TRAILING_PUNCTUATION, "");
  const unit = lookUp(bare);
  if (unit) return { start: at, end: at + bare.length, unit };
  // '200gFlour', '1 l milk'
  for (const glued of gluedUnits) {
    if (word.toLowerCase().startsWith(glued.toLowerCase()) && !/[a-z]/.test(word.charAt(glued.length))) {
      return { start: at, end: at + glued.length, unit: lookUp(glued) ?? glued };
    }
  }
  return undefined;
};

const styleOf = (written: string): WrittenMeasure["style"] => {
  if (written.includes("/")) return "slash";
  if (/[^\d\s.,\-–—a-z&]/i.test(written)) return "glyph";
  return /,\d/.test(written) ? "comma" : written.includes(".") ? "decimal" : "whole";
};

interface Measured {
  readonly measure: WrittenMeasure;
  readonly size?: string;
}

/** A count of things of a size ('1 15-ounce can', 'One 1-Ib / 455g piece'), or a number word ('Two eggs'). */
const countAt = (line: string, at: number): Measured | undefined => {
  const text = line.slice(at);
  const sized = readSizedCount(text);
  const word = sized ? undefined : readNumberWord(text);
  if (!sized && !word) return undefined;
  const countEnd = at + (sized?.countEnd ?? word!.length);
  const value = sized?.count ?? word!.value;
  let unitFrom = sized ? at + sized.end : countEnd;
  // 'One 15-ounce (425g) can': the size again in other units.
  if (sized) unitFrom += sticky(BRACKET, line, unitFrom)?.[0].length ?? 0;
  const unit = unitAt(line, skipSpaces(line, unitFrom));
  const measure: WrittenMeasure = {
    value,
    numbers: [{ start: at, end: countEnd, value }],
    ...(unit && { unit }),
    end: unit ? unit.end + (line.charAt(unit.end) === "." ? 1 : 0) : countEnd,
    style: /^\p{L}/u.test(text) ? "word" : styleOf(line.slice(at, countEnd)),
  };
  return { measure, ...(sized && { size: sized.size }) };
};

/** An amount at `at`, its unit, and a size written between the two ('1 (14 oz) can', '2 x 400g tins'). */
const measureAt = (line: string, at: number, opening = false): Measured | null | undefined => {
  if (opening) {
    const counted = countAt(line, at);
    if (counted) return counted;
  }
  const amount = readAmount(line.slice(at));
  if (!amount) return undefined;
  let end = at + amount.length;
  if (sticky(AMBIGUOUS_COMMA, line, end)) return null;
  let size: string | undefined;
  // Between the number and the unit stands what each one is like: '1 (2-inch) piece'.
  const described = sticky(TIMES_SIZE, line, end) ?? sticky(BRACKET, line, end);
  if (described) {
    if (SIZE.test(described[1]!.trim())) size = described[1]!.trim();
    end += described[0].length;
  }
  const unitFrom = skipSpaces(line, end);
  // '1 heaping cup', '2 scant tablespoons': how full the measure is stands before it.
  const full = sticky(HOW_FULL, line, unitFrom);
  const unit = unitAt(line, unitFrom) ?? (full ? unitAt(line, unitFrom + full[0].length) : undefined);
  const numbers = amount.numbers.map((number) => ({ ...number, start: at + number.start, end: at + number.end }));
  const measure: WrittenMeasure = {
    value: amount.value,
    numbers,
    ...(unit && { unit }),
    // 'Tbsp.': the abbreviation's point is part of the measure, not of what follows.
    end: unit ? unit.end + (line.charAt(unit.end) === "." ? 1 : 0) : at + amount.length,
    style: styleOf(line.slice(at, at + amount.length)),
  };
  return { measure, ...(size !== undefined && { size }) };
};

// A weight written in pounds and ounces ('1 lb 10 oz', '2 lb. 3 oz.').
const compoundUnits: ReadonlyMap<string, readonly [smaller: string, perLarger: number]> = new Map([["lb", ["oz", 16]]]);

/** '1 lb 10 oz': the larger unit's amount with the smaller one after it, as one amount in the smaller unit. */
const compoundRest = (line: string, larger: WrittenMeasure, to: number): WrittenMeasure | undefined => {
  const pair = larger.unit && compoundUnits.get(larger.unit.unit);
  if (!pair || larger.numbers.length !== 1) return undefined;
  const next = measureAt(line, skipSpaces(line, larger.end));
  if (!next?.measure.unit || next.measure.unit.unit !== pair[0] || next.measure.end > to || next.measure.numbers.length !== 1) {
    return undefined;
  }
  return {
    value: larger.value * pair[1] + next.measure.value,
    numbers: [],
    end: next.measure.end,
    style: larger.style,
    compound: { start: larger.numbers[0]!.start, larger: larger.unit!.unit, smaller: pair[0] },
  };
};

// What a rough total may name after its amount: '(approx. ¼ cup lemon juice)'.
const NAMED_REST = /[\p{L}\s'-]*$/uy;

/**
 * The amounts a group in brackets holds, when it holds nothing else ('(5 oz/142 g)', '(about
 * 80 ml)'), or one rough amount and what it is of ('(approx. ¼ cup lemon juice)').
 */
const equivalentsIn = (line: string, from: number, to: number): WrittenMeasure[] | undefined => {
  const found: WrittenMeasure[] = [];
  let at = skipSpaces(line, from);
  for (;;) {
    const rough = sticky(ROUGHLY, line, at);
    at += rough?.[0].length ?? 0;
    const next = measureAt(line, at);
    if (!next?.measure.unit || next.size !== undefined || next.measure.end > to) return undefined;
    const rest = compoundRest(line, next.measure, to);
    found.push(rest ?? next.measure);
    at = skipSpaces(line, (rest ?? next.measure).end);
    if (at >= to) return found;
    if (rough && found.length === 1 && sticky(NAMED_REST, line.slice(0, to), at)) return found;
    const separator = sticky(EQUIVALENT_SEPARATOR, line, at);
    if (!separator) return undefined;
    at += separator[0].length;
  }
};

// ' / 240 ml water', ' or 1 cup dry rice', and '(or ½ tsp table salt)' even in brackets.
const LATER_PLUS = /(?:\s|,)(?:\+|plus)\s+/gi;

/** Whether a place in the line is inside a group in brackets. */
const insideBrackets = (line: string, at: number): boolean => {
  const open = line.lastIndexOf("(", at - 1);
  return open !== -1 && line.lastIndexOf(")", at - 1) < open && line.indexOf(")", at) !== -1;
};

const MORE_OF_IT = /^\s*(?:$|[,;(.)]|(?:for|to|more|extra|if|as|reserved|divided|or)\b)/i;
// How full the measure is, or how big ('1 tiny pinch', '2 large heads').
const HOW_FULL = /(?:heaping|heaped|scant|level|rounded|generous|good|tiny|small|medium|large|big)\s+/iy;
const EACH = /\beach\b/i;
const MADE_WITH = /\swith\s+/gi;
const measuresVolumeOrWeight = (unit: string) => ["ml", "g"].includes(unitDefinitions.get(unit)?.siUnit ?? "");

const ALTERNATIVE = /\s(?:\/|or)\s+|(\(\s*or\s+)/gi;

/** Amounts that open another food offered instead, outside brackets. */
const alternativesAfter = (line: string, from: number): WrittenMeasure[] => {
  const found: WrittenMeasure[] = [];
  for (const match of line.slice(from).matchAll(ALTERNATIVE)) {
    const at = from + match.index + match[0].length;
    if (match[1] === undefined && insideBrackets(line, at)) continue;
    const offered = measureAt(line, at);
    if (offered) found.push(offered.measure);
  }
  return found;
};

/** The amounts of a line that opens with one; undefined when it does not, or when its amount cannot be told. */
export function readLineAmounts(line: string): LineAmounts | undefined {
  const opening = measureAt(line, skipSpaces(line, 0), true);
  if (!opening) return undefined;
  const first = opening.measure;
  const measures = [first];
  let at = first.end;
  for (let plus = first.unit && sticky(PLUS, line, at); plus; plus = sticky(PLUS, line, at)) {
    const added = measureAt(line, at + plus[0].length);
    if (!added?.measure.unit) break;
    measures.push(added.measure);
    at = added.measure.end;
  }

  // '2 cups flour, plus 2 tbsp': an amount added further on, outside brackets.
  for (const plus of line.slice(at).matchAll(LATER_PLUS)) {
    const from = at + plus.index + plus[0].length;
    if (insideBrackets(line, from)) continue;
    const added = measureAt(line, from);
    // '…, plus 2 tbsp for dusting' adds to the food; '+ 1 tbsp cold water' names another.
    if (added?.measure.unit && MORE_OF_IT.test(line.slice(added.measure.end))) measures.push(added.measure);
  }

  const others: WrittenMeasure[] = [];
  for (const made of line.slice(at).matchAll(MADE_WITH)) {
    const from = at + made.index + made[0].length;
    if (insideBrackets(line, from)) continue;
    const other = measureAt(line, from);
    if (other?.measure.unit && measuresVolumeOrWeight(other.measure.unit.unit)) others.push(other.measure);
  }

  const counted = first.unit?.unit;
  if (counted === undefined || containerUnits.has(counted) || unitDefinitions.get(counted)?.category === "count") {
    let size = opening.size;
    // What all of them come to, in brackets ('Zest of 3 oranges (about 1½ tbsp)'), is scaled
    // with them; the size of one container or of each thing is not.
    const totals: WrittenMeasure[] = [];
    for (let open = line.indexOf("(", at); open !== -1; open = line.indexOf("(", open + 1)) {
      const group = sticky(BRACKET, line, open);
      if (!group) continue;
      if (SIZE.test(group[1]!.trim())) size ??= group[1]!.trim();
      else if (!EACH.test(group[1]!)) totals.push(...(equivalentsIn(line, open + 1, open + group[0].length - 1) ?? []));
    }
    const alternatives = alternativesAfter(line, at);
    return { measures, equivalents: totals, alternatives, others, ...(size !== undefined && counted !== undefined && { size }) };
  }

  const equivalents: WrittenMeasure[] = [];
  for (let slash = sticky(SLASH, line, at); slash; slash = sticky(SLASH, line, at)) {
    const next = measureAt(line, at + slash[0].length);
    if (!next?.measure.unit || next.size !== undefined) break;
    equivalents.push(next.measure);
    at = next.measure.end;
  }
  for (let open = line.indexOf("(", at); open !== -1; open = line.indexOf("(", open + 1)) {
    const group = sticky(BRACKET, line, open);
    if (!group) continue;
    const close = open + group[0].length - 1;
    equivalents.push(...(equivalentsIn(line, open + 1, close) ?? []));
  }
  // The size of each thing counted ('1 ½-inch knob') is no equivalent of the amount.
  return { measures, equivalents, alternatives: alternativesAfter(line, at), others, ...(opening.size !== undefined && { size: opening.size }) };
}
