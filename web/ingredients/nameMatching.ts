import { foodForm } from "./foodForms";
import { capitalize } from "./text";
import { ingredientNameWords, normalizeIngredientName } from "./nameKey";

/** Fewest one-character insertions, deletions and substitutions that turn `a` into `b`. */
export function levenshteinDistance(a: string, b: string): number {
  if (a.length === 0) return b.length;
  if (b.length === 0) return a.length;
  // Two rows of the classic table are enough.
  let above = new Uint32Array(b.length + 1);
  let row = new Uint32Array(b.length + 1);
  for (let j = 0; j <= b.length; j++) above[j] = j;
  for (let i = 1; i <= a.length; i++) {
    row[0] = i;
    const charA = a.charCodeAt(i - 1);
    for (let j = 1; j <= b.length; j++) {
      const substitution = (above[j - 1] ?? 0) + (charA === b.charCodeAt(j - 1) ? 0 : 1);
      row[j] = Math.min((above[j] ?? 0) + 1, (row[j - 1] ?? 0) + 1, substitution);
    }
    [above, row] = [row, above];
  }
  return above[b.length] ?? 0;
}

/** 1 for equal texts, 0 when either is empty, else one less the edit distance over the longer length. */
export function nameSimilarity(a: string, b: string): number {
  if (a === b) return 1;
  if (a.length === 0 || b.length === 0) return 0;
  return 1 - levenshteinDistance(a, b) / Math.max(a.length, b.length);
}

const DEFAULT_MATCH_THRESHOLD = 0.85;

const irregularSingulars: ReadonlyMap<string, string> = new Map([
  ["leaves", "leaf"], ["halves", "half"], ["loaves", "loaf"], ["geese", "goose"], ["teeth", "tooth"],
  ["feet", "foot"], ["mice", "mouse"], ["dice", "die"], ["children", "child"],
]);

/**
 * The forms a written word may be the plural of. The stored key's singular is crude ('apples'
 * gives 'appl', 'olives' 'olif'), so the plain word 'apple' or 'olive' would never equal it.
 */
function singularForms(word: string): string[] {
  const forms = [word];
  const irregular = irregularSingulars.get(word);
  if (irregular !== undefined) forms.push(irregular);
  if (word.length > 2 && word.endsWith("s") && !word.endsWith("ss")) {
    forms.push(word.slice(0, -1));
    if (word.endsWith("es")) forms.push(word.slice(0, -2));
    if (word.endsWith("ies")) forms.push(`${word.slice(0, -3)}y`);
    if (word.endsWith("ves")) forms.push(`${word.slice(0, -3)}f`, `${word.slice(0, -3)}fe`);
  }
  return forms;
}

type WordForms = ReadonlyArray<ReadonlySet<string>>;

const formsOfWords = (words: readonly string[]): WordForms => words.map((word) => new Set(singularForms(word)));

/**
 * The words a name is matched by, a hyphen parting words as a space does: 'Extra-virgin olive
 * oil' is the words of 'Extra Virgin Olive Oil'. The stored key is made without this.
 */
const matchWords = (name: string): string[] => ingredientNameWords(name.replace(/-/g, " "));

/** A name's words and their run without spaces or hyphens ('cornstarch', 'corn starch'), each in its forms. */
interface Spelling {
  readonly words: WordForms;
  readonly joined: ReadonlySet<string>;
}

const spellingOf = (name: string): Spelling => {
  const words = matchWords(name);
  return { words: formsOfWords(words), joined: new Set(words.length === 0 ? [] : singularForms(words.join(""))) };
};

/** The same words, or the same letters once spaces and hyphens are left out: only spelling tells the names apart. */
const sameSpelling = (a: Spelling, b: Spelling): boolean => sameWords(a.words, b.words) || shareAForm(a.joined, b.joined);

const shareAForm = (a: ReadonlySet<string>, b: ReadonlySet<string>): boolean => {
  for (const form of a) if (b.has(form)) return true;
  return false;
};

/** Word for word the same food, each word singular or plural: 'Apples' and 'apple', 'Olives' and 'olive'. */
function sameWords(wordsA: WordForms, wordsB: WordForms): boolean {
  if (wordsA.length !== wordsB.length || wordsA.length === 0) return false;
  const unused = [...wordsB];
  for (const forms of wordsA) {
    const at = unused.findIndex((other) => shareAForm(forms, other));
    if (at < 0) return false;
    unused.splice(at, 1);
  }
  return true;
}

// Never a match because one key lies inside another: 'salt' is inside 'butter unsalted' and
// 'egg' inside 'eggplant', and a merged item ticks and deletes all its rows, so such a merge
// hides food from the shopper.
function keysMatch(keyA: string, keyB: string, threshold: number): boolean {
  if (keyA === keyB) return true;
  // The distance is at least the difference in length, so keys far apart in length
  // cannot reach the threshold; this spares most distance tables.
  const longer = Math.max(keyA.length, keyB.length);
  if (longer === 0 || 1 - Math.abs(keyA.length - keyB.length) / longer < threshold) return false;
  return nameSimilarity(keyA, keyB) >= threshold;
}

/**
 * Whether two names denote the same food: equal keys, the same words in singular or plural
 * whatever their case, hyphens or spaces, or a close spelling. One name containing the other is not enough ('Salt', 'Unsalted butter').
 */
export function ingredientNamesMatch(a: string, b: string, threshold = DEFAULT_MATCH_THRESHOLD): boolean {
  if (foodForm(a) !== foodForm(b)) return false;
  return keysMatch(normalizeIngredientName(a), normalizeIngredientName(b), threshold) || sameSpelling(spellingOf(a), spellingOf(b));
}

/**
 * Groups records naming the same food, in input order; each group is keyed by the key of its
 * first record, with its form when it names one ('thyme (dried)'). Group keys are compared
 * normalised once more, as `ingredientNamesMatch` would normalise them; that second pass is
 * part of how items group. A food in another form (dried, ground, frozen) is another thing to
 * buy and never joins the fresh food's group.
 */
export function groupSimilarItems<T extends { item: string }>(
  items: readonly T[],
  threshold = DEFAULT_MATCH_THRESHOLD,
): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  const groupOfKey = new Map<string, string>();
  const spellingOfGroup = new Map<string, Spelling>();
  const plainKeyOfGroup = new Map<string, string>();
  const formOfGroup = new Map<string, string>();
  // Each key's second normalising is done once, not once per comparison.
  const secondPass = new Map<string, string>();
  const renormalized = (key: string) => {
    let again = secondPass.get(key);
    if (again === undefined) secondPass.set(key, (again = normalizeIngredientName(key)));
    return again;
  };
  for (const record of items) {
    const key = normalizeIngredientName(record.item);
    const form = foodForm(record.item);
    const keyWithForm = form === "" ? key : `${key} (${form})`;
    let groupKey = groupOfKey.get(keyWithForm);
    if (groupKey === undefined) {
      const spelling = spellingOf(record.item);
      for (const candidate of groups.keys()) {
        if (formOfGroup.get(candidate) !== form) continue;
        const candidateKey = plainKeyOfGroup.get(candidate)!;
        if (keysMatch(renormalized(candidateKey), renormalized(key), threshold) || sameSpelling(spellingOfGroup.get(candidate)!, spelling)) {
          groupKey = candidate;
          break;
        }
      }
      if (groupKey === undefined) {
        groupKey = keyWithForm;
        spellingOfGroup.set(groupKey, spelling);
        plainKeyOfGroup.set(groupKey, key);
        formOfGroup.set(groupKey, form);
      }
      groupOfKey.set(keyWithForm, groupKey);
    }
    const group = groups.get(groupKey);
    if (group) group.push(record);
    else groups.set(groupKey, [record]);
  }
  return groups;
}

// How a food was made ready, not what it is: 'chopped', 'grated', 'whole', 'finely'.
const PREPARING = /^(?:[a-z-]{3,}(?:ed|less)|whole|finely|coarsely|roughly|thinly|freshly)$/;
const NOT_PREPARING = new Set(["red", "seed", "mixed"]);

/**
 * The name of a merged item whose rows name the food made ready in different ways: the chosen
 * name without the preparing words the others do not share ('2 cups chopped pecans' and '2 cups
 * whole pecans' are pecans). Words that say which food or what size ('large eggs') stay.
 */
export function mergedFoodName(chosen: string, names: readonly string[]): string {
  const allWords = (name: string) => name.toLowerCase().replace(/[^a-z\s-]/g, "").split(/[\s-]+/).filter(Boolean);
  const spellings = names.map((name) => new Set(allWords(name).flatMap(singularForms)));
  const everyName = (word: string) => spellings.every((forms) => singularForms(word).some((form) => forms.has(form)));
  const words = chosen.split(/\s+/);
  const kept = words.filter((word) => {
    const bare = word.toLowerCase().replace(/[^a-z-]/g, "");
    const preparing = PREPARING.test(bare) && !NOT_PREPARING.has(bare) && !bare.endsWith("seed");
    return !preparing || bare.split("-").every(everyName);
  });
  return kept.length === 0 || kept.length === words.length ? chosen : capitalize(kept.join(" "));
}
