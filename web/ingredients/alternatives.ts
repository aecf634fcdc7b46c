import { parseQuantity } from "./parseQuantity";
import { hasToTastePhrase } from "./lineShapes";
import { isColour, isFoodState, isKindOf, isPreparation, onlyDescribes } from "./sharedNouns";
import { escapeForPattern, GLYPH_CLASS, WORD_END, startsWithQuantity } from "./text";
import { unitAliases, unitDefinitions } from "./unitTables";

interface AlternativesReading {
  main: string;
  alternatives: string[];
}

// A space in a spelling stands for any run of spaces, or none.
const spellingPattern = (text: string) => escapeForPattern(text).replace(/ /g, "\\s*");

/** Every spelling of a volume or weight, lower-cased and longest first, as a pattern. */
function measureSpellings(keep: (spelling: string) => boolean): string {
  return [...unitAliases]
    .filter(([spelling, unit]) => {
      const category = unitDefinitions.get(unit)?.category;
      return (category === "volume" || category === "weight") && keep(spelling);
    })
    .map(([spelling]) => spelling.toLowerCase())
    .filter((spelling, index, all) => all.indexOf(spelling) === index)
    .sort((a, b) => b.length - a.length)
    .map(spellingPattern)
    .join("|");
}

// The first measure may be in any unit of volume or weight, cups and spoons included
// ('1 cup / 240 ml milk'); the second in any spelling of two letters or more, or g or l.
const FIRST_UNIT = measureSpellings((spelling) => /^[\p{L}. ]+$/u.test(spelling));
const SECOND_UNIT = measureSpellings((spelling) => /^[a-z. ]{2,}$|^[gl]$/i.test(spelling));

// '200g/7oz', '8 oz / 225 g', '250 ml / 8 fl oz', '1 litre/1¾ pints'; the lookbehind keeps long digit runs linear.
const DUAL_MEASUREMENT = new RegExp(
  String.raw`(?<!\d)(\d+(?:\.\d+)?)\s*(${FIRST_UNIT})\s*\/\s*(?:\d+[${GLYPH_CLASS}]|\d+(?:\.\d+)?|[${GLYPH_CLASS}])` +
    String.raw`\s*(?:${SECOND_UNIT})${WORD_END}\s*`,
  "giu",
);

/** Keeps the first of two equivalent measures: '200g/7oz plain flour' becomes '200g plain flour'. */
function collapseDualMeasurements(text: string): string {
  if (!text.includes("/")) return text;
  return text.replace(DUAL_MEASUREMENT, (_, amount: string, unit: string) => `${amount}${unit} `);
}

const SPACED_SLASH = /(?<=\s)\/(?=\s)/;
const SPACED_OR = /\sor\s/i;
const LEFT_ENDS_LIKE_PORK = /or\p{L}$/iu;
const RIGHT_STARTS_LIKE_MORE = /^\p{L}?or/iu;
const PROTECTED_PHRASES = [
  "sweet or hot", "hot or sweet", "large or medium", "medium or large", "small or medium",
  "fresh or dried", "dried or fresh", "red or green", "green or red", "white or brown", "light or dark",
];

function keepsOrWhole(main: string, left: string, right: string): boolean {
  if (LEFT_ENDS_LIKE_PORK.test(left) || RIGHT_STARTS_LIKE_MORE.test(right)) return true;
  const lower = main.toLowerCase();
  if (PROTECTED_PHRASES.some((phrase) => lower.includes(phrase))) return true;
  if (!/\s/.test(right) && [...right].length < 6 && !/^[A-Z]/.test(right)) return true;
  // 'salt, or to taste' leaves the amount to the cook; it offers no other ingredient.
  return isAmountRange(left, right) || hasToTastePhrase(right);
}

/** '1 or 2 eggs': the "or" joins two amounts, which the quantity reader takes as a range. */
function isAmountRange(left: string, right: string): boolean {
  const reading = parseQuantity(left);
  return reading.value !== undefined && reading.remaining === "" && startsWithQuantity(right);
}

function bareWord(word: string): string {
  return word.toLowerCase().replace(/[.,;:!?]+$/, "");
}

/**
 * 'chicken or vegetable broth' offers chicken broth or vegetable broth: the noun
 * that ends the right part belongs to the left one too.
 */
function shareNoun(left: string, right: string): AlternativesReading | undefined {
  const comma = right.indexOf(",");
  const offered = (comma === -1 ? right : right.slice(0, comma)).trim();
  const afterOffered = comma === -1 ? "" : right.slice(comma);
  // An alternative with its own amount ('cooked or 1 cup dry rice') shares nothing, unless
  // both only count and describe the same food ('6 large or 8 medium celery stalks').
  if (startsWithQuantity(offered)) return countsOfOneFood(left, offered, afterOffered);
  const kind = bareWord(left.split(/\s+/).pop() ?? "");
  const words = offered.split(/\s+/);
  // 'diced or shredded chicken', 'unsalted or low-sodium stock', 'white or black pepper': the rest names the food of both.
  const describesBoth = isFoodState(kind) || isPreparation(kind) || (isColour(kind) && isColour(bareWord(words[0] ?? "")));
  const nounAt = describesBoth && words.length > 1
    ? 1
    : words.findIndex((word, index) => index > 0 && isKindOf(kind, bareWord(word)));
  if (nounAt === -1) return undefined;
  const noun = words.slice(nounAt);
  if (noun.some((word) => /^(?:or|and)$/i.test(word)) || noun.some((word) => bareWord(word) === kind)) {
    return undefined;
  }
  return { main: `${left} ${noun.join(" ")}${afterOffered}`, alternatives: [offered] };
}

/** '6 large or 8 medium celery stalks': the food named once, counted two ways. */
function countsOfOneFood(left: string, offered: string, afterOffered: string): AlternativesReading | undefined {
  const leftAmount = parseQuantity(left);
  if (leftAmount.value === undefined || !onlyDescribes(leftAmount.remaining)) return undefined;
  const words = parseQuantity(offered).remaining.split(/\s+/);
  const nounAt = words.findIndex((word) => !onlyDescribes(word));
  if (nounAt <= 0) return undefined;
  return { main: `${left} ${words.slice(nounAt).join(" ")}${afterOffered}`, alternatives: [offered] };
}

/** Separates the ingredient from the others offered with " / " or " or ". */
export function splitAlternatives(text: string): AlternativesReading {
  const [first = "", ...others] = collapseDualMeasurements(text).split(SPACED_SLASH);
  const main = first.trim();
  const alternatives = others.map((piece) => piece.trim()).filter((piece) => piece !== "");

  const or = SPACED_OR.exec(main);
  if (!or) return { main, alternatives };
  const left = main.slice(0, or.index).trim();
  const right = main.slice(or.index + or[0].length).trim();
  if (left === "" || right === "" || keepsOrWhole(main, left, right)) return { main, alternatives };

  const shared = shareNoun(left, right);
  if (shared) return { main: shared.main, alternatives: [...alternatives, ...shared.alternatives] };
  return { main: left, alternatives: [...alternatives, right] };
}
