import { normalizeIngredientName } from "../../ingredients";
import { aisleDictionary } from "./aisleDictionary";
import { aisleRules } from "./aisleRules";

const fallbackAisle = "Miscellaneous";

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

// The rules' \b counts letters and digits of any alphabet as word characters, where
// JavaScript's knows only ASCII ones; the Unicode form of a boundary makes every search
// slow. So texts and patterns are both rewritten into ASCII with the same words: the
// few accented letters the patterns spell become capitals (a lower-case name holds
// none), every other letter or digit beyond ASCII a capital no pattern holds, and the
// plain \b then finds exactly the boundaries the rules mean.
const patternLetters = new Map<string, string>();
for (const rule of aisleRules)
  // eslint-disable-next-line no-control-regex -- beyond the whole ASCII range
  for (const letter of rule.pattern.match(/[^\x00-\x7f]/gu) ?? [])
    if (!patternLetters.has(letter)) patternLetters.set(letter, String.fromCharCode(65 + patternLetters.size));
const otherWordLetter = "Z";
/* eslint-disable no-control-regex -- beyond the whole ASCII range */
const beyondAscii = /[^\x00-\x7f]/u;
const beyondAsciiWordLetters = /[^\x00-\x7f]/gu;
/* eslint-enable no-control-regex */
const toAsciiWords = (text: string): string =>
  beyondAscii.test(text)
    ? text.replace(beyondAsciiWordLetters, (letter) =>
        patternLetters.get(letter) ?? (wordCharacter.test(letter) ? otherWordLetter : letter),
      )
    : text;

// Stable sort: list order among rules of equal priority. Each expression is made when a
// name first reaches its rule, so the first grocery item never waits for all of them.
const rulesByPriority = [...aisleRules]
  .sort((a, b) => b.priority - a.priority)
  .map((rule) => ({ aisle: rule.aisle, pattern: toAsciiWords(rule.pattern), regex: undefined as RegExp | undefined }));
// One expression that any rule's match also matches: most names that reach the rules match
// none, and this answers for them in one search instead of 126.
let anyRule: RegExp | undefined;

// Both texts are searched at once, joined by a character no pattern can match or cross;
// the names are lower case already, so no pattern needs to ignore case.
const ruleAisle = (lowered: string, normalized: string): string | undefined => {
  const text = toAsciiWords(`${lowered}\0${normalized}`);
  anyRule ??= new RegExp(rulesByPriority.map((rule) => `(?:${rule.pattern})`).join("|"));
  if (!anyRule.test(text)) return undefined;
  return rulesByPriority.find((rule) => (rule.regex ??= new RegExp(rule.pattern)).test(text))?.aisle;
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
