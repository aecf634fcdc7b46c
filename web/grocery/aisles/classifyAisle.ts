import { normalizeIngredientName } from "../../ingredients";
import { aisleDictionary } from "./aisleDictionary";
import { aisleRules } from "./aisleRules";

export const fallbackAisle = "Miscellaneous";

const dictionary = new Map(aisleDictionary);

// JavaScript's \b knows only ASCII letters; the rules treat accented letters as word
// characters too ("rosé" must end on a boundary). That form is slow, and for a name of
// plain ASCII both agree, so it is kept for the names that need it.
const word = "[\\p{L}\\p{N}_]";
const unicodeBoundary = `(?:(?<=${word})(?!${word})|(?<!${word})(?=${word}))`;
const plainAscii = /^[\x00-\x7f]*$/;

// Stable sort: list order among rules of equal priority.
const rulesByPriority = [...aisleRules].sort((a, b) => b.priority - a.priority);

const compiled = (boundary: string, flags: string) =>
  rulesByPriority.map((rule) => ({ aisle: rule.aisle, regex: new RegExp(rule.pattern.replaceAll("\\b", boundary), flags) }));
let asciiRules: ReturnType<typeof compiled> | undefined;
let unicodeRules: ReturnType<typeof compiled> | undefined;

// Both texts are searched at once, joined by a character no pattern can match or cross;
// the names are lower case already, so no pattern needs to ignore case.
const ruleAisle = (lowered: string, normalized: string): string | undefined => {
  const text = `${lowered}\0${normalized}`;
  const rules = plainAscii.test(text)
    ? (asciiRules ??= compiled("\\b", ""))
    : (unicodeRules ??= compiled(unicodeBoundary, "u"));
  return rules.find((rule) => rule.regex.test(text))?.aisle;
};

/** The aisle an ingredient is bought in; never fails, "Miscellaneous" when nothing fits. */
export const classifyAisle = (name: string | null | undefined): string => {
  if (!name || name.trim() === "") return fallbackAisle;
  const lowered = name.trim().toLowerCase();
  const normalized = normalizeIngredientName(name);

  const exact = dictionary.get(lowered) ?? dictionary.get(normalized);
  if (exact) return exact;

  for (const [key, aisle] of aisleDictionary) {
    if (lowered.includes(key) || normalized.includes(key)) return aisle;
  }
  return ruleAisle(lowered, normalized) ?? fallbackAisle;
};
