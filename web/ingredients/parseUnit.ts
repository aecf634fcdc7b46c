import { unitAliases, gluedUnits } from "./unitTables";
import { normalizeUnit } from "./units";

export interface UnitReading {
  unit?: string;
  remaining: string;
}

const GLUED_UNIT_END = /^(?:$|\s|[A-Z])/;
const TRAILING_PUNCTUATION = /[.,;:!?]$/;

function lookUp(spelling: string): string | undefined {
  return unitAliases.get(spelling) ?? unitAliases.get(spelling.toLowerCase());
}

/** Reads the unit at the start of a text; the written form is tried before the lower-cased one, so 'T' is a tablespoon. */
export function parseUnit(text: string): UnitReading {
  const trimmed = text.trim();
  if (trimmed === "") return { remaining: "" };

  for (const glued of gluedUnits) {
    const written = trimmed.slice(0, glued.length);
    if (written.toLowerCase() === glued.toLowerCase() && GLUED_UNIT_END.test(trimmed.slice(glued.length))) {
      return { unit: normalizeUnit(glued), remaining: trimmed.slice(glued.length).trim() };
    }
  }

  const words = trimmed.split(/\s+/);
  const [first = "", second] = words;
  if (second !== undefined) {
    const unit = unitAliases.get(`${first} ${second}`.toLowerCase());
    if (unit) return { unit, remaining: words.slice(2).join(" ") };
  }

  const unit = lookUp(first.replace(TRAILING_PUNCTUATION, ""));
  if (unit) return { unit, remaining: words.slice(1).join(" ") };
  return { remaining: trimmed };
}
