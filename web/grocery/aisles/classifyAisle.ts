import { normalizeIngredientName } from "../../ingredients";
import { aisleDictionary } from "./aisleDictionary";
import { aisleRules } from "./aisleRules";

export const fallbackAisle = "Miscellaneous";

const dictionary = new Map(aisleDictionary);

// Keys by their first two letters, so containment looks only at keys that could start at
// each word of a name instead of trying all 466 keys in turn.
const wordCharacter = /[\p{L}\p{N}_]/u;
const isWordCharacter = (character: string | undefined): boolean => {
  if (character === undefined) return false;
  const code = character.charCodeAt(0);
  if (code < 0x80) return (code >= 97 && code <= 122) || (code >= 48 && code <= 57) || code === 95 || (code >= 65 && code <= 90);
  return wordCharacter.test(character);
};
const keysByStart = new Map<string, Array<{ key: string; order: number; words: number }>>();
aisleDictionary.forEach(([key], order) => {
  const start = key.slice(0, 2);
  const words = key.match(/[\p{L}\p{N}_]+/gu)?.length ?? 0;
  keysByStart.set(start, [...(keysByStart.get(start) ?? []), { key, order, words }]);
});

/**
 * The aisle of the dictionary key found in either text as whole words; the key of most words
 * wins ('coconut milk' over 'milk'), then the earlier key. A key inside a word is no match:
 * 'sage' in 'sausage', 'ham' in 'champagne' and 'oil' in 'boiling' named the wrong aisle.
 */
const containedKeyAisle = (texts: ReadonlyArray<string>): string | undefined => {
  let best: { order: number; words: number } | undefined;
  for (const text of texts) {
    for (let at = 0; at < text.length - 1; at++) {
      if (isWordCharacter(text[at - 1]) || !isWordCharacter(text[at])) continue;
      for (const candidate of keysByStart.get(text.slice(at, at + 2)) ?? []) {
        const { key, order, words } = candidate;
        if (!text.startsWith(key, at) || isWordCharacter(text[at + key.length])) continue;
        if (!best || words > best.words || (words === best.words && order < best.order)) best = candidate;
      }
    }
  }
  return best === undefined ? undefined : aisleDictionary[best.order]?.[1];
};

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
// One expression that any rule's match also matches: most names that reach the rules match
// none, and this answers for them in one search instead of 126.
let anyAsciiRule: RegExp | undefined;
let unicodeRules: ReturnType<typeof compiled> | undefined;

// Both texts are searched at once, joined by a character no pattern can match or cross;
// the names are lower case already, so no pattern needs to ignore case.
const ruleAisle = (lowered: string, normalized: string): string | undefined => {
  const text = `${lowered}\0${normalized}`;
  if (plainAscii.test(text)) {
    anyAsciiRule ??= new RegExp(rulesByPriority.map((rule) => `(?:${rule.pattern})`).join("|"));
    if (!anyAsciiRule.test(text)) return undefined;
  }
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

  const contained = containedKeyAisle([lowered, normalized]);
  if (contained) return contained;
  return ruleAisle(lowered, normalized) ?? fallbackAisle;
};
