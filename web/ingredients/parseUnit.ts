import { unitAliases, gluedUnits } from "./unitTables";
import { normalizeUnit } from "./units";

export interface UnitReading {
  unit?: string;
  remaining: string;
}

const GLUED_UNIT_END = /^(?:$|\s|[A-Z])/;
const TRAILING_PUNCTUATION = /[.,;:!?]$/;
const FIRST_WORDS = /^(\S+)(?:\s+(\S+))?/;
const WHITESPACE = /\s+/g;
const gluedInitials = new Set(gluedUnits.map((unit) => unit.charAt(0).toLowerCase()));

function lookUp(spelling: string): string | undefined {
  return unitAliases.get(spelling) ?? unitAliases.get(spelling.toLowerCase());
}

/** The words of a text after its first `count`, joined by single spaces. */
function wordsAfter(text: string, count: 1 | 2, match: RegExpExecArray): string {
  const consumed = count === 1 ? (match[1] ?? "").length : match[0].length;
  return text.slice(consumed).trim().replace(WHITESPACE, " ");
}

/** Reads the unit at the start of a text; the written form is tried before the lower-cased one, so 'T' is a tablespoon. */
export function parseUnit(text: string): UnitReading {
  const trimmed = text.trim();
  if (trimmed === "") return { remaining: "" };

  if (gluedInitials.has(trimmed.charAt(0).toLowerCase())) {
    for (const glued of gluedUnits) {
      const written = trimmed.slice(0, glued.length);
      if (written.toLowerCase() === glued.toLowerCase() && GLUED_UNIT_END.test(trimmed.slice(glued.length, glued.length + 1))) {
        return { unit: normalizeUnit(glued), remaining: trimmed.slice(glued.length).trim() };
      }
    }
  }

  const words = FIRST_WORDS.exec(trimmed);
  const first = words?.[1] ?? "";
  const second = words?.[2];
  if (words && second !== undefined) {
    const unit = unitAliases.get(`${first} ${second}`.toLowerCase());
    if (unit) return { unit, remaining: wordsAfter(trimmed, 2, words) };
  }

  const unit = lookUp(first.replace(TRAILING_PUNCTUATION, ""));
  if (unit && words) return { unit, remaining: wordsAfter(trimmed, 1, words) };
  return { remaining: trimmed };
}
