import { unitAliases, gluedUnits } from "./unitTables";
import { normalizeUnit } from "./units";

interface UnitReading {
  unit?: string;
  remaining: string;
}

const GLUED_UNIT_END = /^(?:$|\s|[A-Z])/;
const TRAILING_PUNCTUATION = /[.,;:!?]$/;
const FIRST_WORDS = /^(\S+)(?:\s+(\S+))?/;
const WHITESPACE = /\s+/g;
const gluedLowerCase = gluedUnits.map((unit) => [unit, unit.toLowerCase()] as const);
const gluedInitials = new Set(gluedLowerCase.map(([, lower]) => lower.charAt(0)));
// First words of the spellings of two words ('fl oz', 'fluid ounces').
const twoWordStarts = new Set(
  [...unitAliases.keys()].filter((spelling) => spelling.includes(" ")).map((spelling) => spelling.split(" ")[0]),
);
const UNEVEN_WHITESPACE = /[^\S ]| {2}/;

function lookUp(spelling: string): string | undefined {
  return unitAliases.get(spelling) ?? unitAliases.get(spelling.toLowerCase());
}

/** The words of a text after its first `count`, joined by single spaces. */
function wordsAfter(text: string, count: 1 | 2, match: RegExpExecArray): string {
  const consumed = count === 1 ? (match[1] ?? "").length : match[0].length;
  const rest = text.slice(consumed).trim();
  return UNEVEN_WHITESPACE.test(rest) ? rest.replace(WHITESPACE, " ") : rest;
}

/** Reads the unit at the start of a text; the written form is tried before the lower-cased one, so 'T' is a tablespoon. */
export function parseUnit(text: string): UnitReading {
  const trimmed = text.trim();
  if (trimmed === "") return { remaining: "" };

  const head = trimmed.slice(0, 2).toLowerCase();
  if (gluedInitials.has(head.charAt(0))) {
    for (const [glued, lower] of gluedLowerCase) {
      if (head.startsWith(lower) && GLUED_UNIT_END.test(trimmed.charAt(glued.length))) {
        return { unit: normalizeUnit(glued), remaining: trimmed.slice(glued.length).trim() };
      }
    }
  }

  const words = FIRST_WORDS.exec(trimmed);
  const first = words?.[1] ?? "";
  const second = words?.[2];
  if (words && second !== undefined && twoWordStarts.has(first.toLowerCase())) {
    const unit = unitAliases.get(`${first} ${second}`.toLowerCase());
    if (unit) return { unit, remaining: wordsAfter(trimmed, 2, words) };
  }

  const unit = lookUp(first.replace(TRAILING_PUNCTUATION, ""));
  if (unit && words) return { unit, remaining: wordsAfter(trimmed, 1, words) };
  return { remaining: trimmed };
}
