/**
 * Where a step names the recipe's ingredients: whole phrases first (longest first), then
 * single words in any form, then near spellings; hits of one ingredient a few stop words
 * apart become one mention ('chicken and the thighs').
 */
import { isGroceryLine, labelledFoods, parseIngredientLine, readLineAmounts, type ParsedIngredient } from "../../ingredients";
import { buildIngredientNamePattern, hasQuantityBefore, isNextToEquipment, isVerbUse } from "./textContext";
import { commonKitchenWords, editDistance, equipmentWords, ingredientCoreTokens, ingredientStopWords, wordFormVariants } from "./wordForms";

export interface StepIngredient {
  readonly id: string;
  readonly parsed: ParsedIngredient;
}

export interface IngredientMention {
  readonly text: string;
  readonly ingredientId: string;
  readonly ingredientName: string;
  readonly quantity?: number;
  /** The lower end when the line gives a range ('1/4-1/2 cup'); `quantity` is the upper. */
  readonly quantityFrom?: number;
  readonly unit?: string;
  /** The ingredient's line as written, whose amount a chip shows. */
  readonly line: string;
  readonly hasQuantityInStep: boolean;
  /** Set on every mention of an ingredient after its first: the amount is shown once. */
  readonly laterMention?: true;
  readonly startIndex: number;
  readonly endIndex: number;
}

/** One food a line names, with the words that identify it; a label line names several. */
interface Food {
  readonly name: string;
  readonly tokens: ReadonlyArray<string>;
}

interface Candidate {
  readonly ingredient: StepIngredient;
  readonly foods: ReadonlyArray<Food>;
  /** The tokens of all its foods. */
  readonly tokens: ReadonlyArray<string>;
}

/**
 * The foods of a line a step may name; a heading ('For the sauce:', '115g Croissant Dough:')
 * names none, and a label line ('To serve: tofu, almonds and scallions') each food of its list.
 */
const candidateOf = (ingredient: StepIngredient): Candidate | undefined => {
  if (!isGroceryLine(ingredient.parsed.original)) return undefined;
  const listed = labelledFoods(ingredient.parsed.original);
  const names = listed ? listed.map((food) => parseIngredientLine(food).name) : [ingredient.parsed.name];
  const foods = names
    .map((name) => ({ name, tokens: ingredientCoreTokens(name) }))
    .filter((food) => food.name.length > 1 && food.tokens.length > 0);
  return foods.length === 0 ? undefined : { ingredient, foods, tokens: foods.flatMap((food) => food.tokens) };
};

/** The lower end of the range a line opens with, when its upper end is the parsed amount. */
const lowerEnd = (parsed: ParsedIngredient): number | undefined => {
  const opening = readLineAmounts(parsed.original)?.measures[0];
  return opening?.numbers.length === 2 && opening.value === parsed.quantity ? opening.numbers[0]!.value : undefined;
};

interface Range {
  readonly start: number;
  readonly end: number;
}

interface Hit extends Range {
  readonly candidate: Candidate;
}

// How a food is made ready or said to be ('freshly cracked', 'boneless'): such a word names none alone.
const DESCRIBES = /^(?:[a-z]{3,}(?<!se)ed|[a-z]{3,}less|[a-z]{4,}ly)$/;

const overlaps = (a: Range, b: Range) => a.start < b.end && b.start < a.end;

const phrasesOf = ({ foods }: Candidate): string[] =>
  foods.flatMap(({ name, tokens }) => {
    const phrases = [name];
    const joined = tokens.join(" ");
    if (tokens.length >= 2 && joined.toLowerCase() !== name.toLowerCase()) phrases.push(joined);
    for (let length = tokens.length - 1; length >= 2; length--) {
      for (let start = 0; start + length <= tokens.length; start++) {
        const part = tokens.slice(start, start + length);
        // 'freshly cracked' of freshly cracked pepper names no food.
        if (part.some((token) => !DESCRIBES.test(token) && !commonKitchenWords.has(token))) phrases.push(part.join(" "));
      }
    }
    return phrases;
  });

const wordPattern = /[A-Za-z\u00C0-\u024F]+/g;

const betweenHoldsOnlyStopWords = (between: string): boolean => {
  const words = between.replace(/[^A-Za-z\s]/g, "").trim().toLowerCase().split(/\s+/).filter(Boolean);
  return words.length === 0 || (words.length <= 3 && words.every((word) => ingredientStopWords.has(word)));
};

export const detectIngredientMentions = (text: string, ingredients: ReadonlyArray<StepIngredient>): IngredientMention[] => {
  if (!text || ingredients.length === 0) return [];
  const candidates: Candidate[] = ingredients
    .filter((ingredient) => ingredient.parsed.name.length > 1)
    .flatMap((ingredient) => candidateOf(ingredient) ?? []);

  const taken: Range[] = [];
  const mentions: IngredientMention[] = [];
  const isTaken = (range: Range) => taken.some((other) => overlaps(other, range));
  const record = (candidate: Candidate, range: Range) => {
    taken.push(range);
    const { id, parsed } = candidate.ingredient;
    const quantityFrom = lowerEnd(parsed);
    mentions.push({
      text: text.slice(range.start, range.end),
      ingredientId: id,
      ingredientName: parsed.name,
      ...(parsed.quantity === undefined ? {} : { quantity: parsed.quantity }),
      ...(quantityFrom === undefined ? {} : { quantityFrom }),
      ...(parsed.unit === undefined ? {} : { unit: parsed.unit }),
      line: parsed.original,
      hasQuantityInStep: hasQuantityBefore(text, range.start),
      startIndex: range.start,
      endIndex: range.end,
    });
  };

  // Phrases, longest first; equal lengths keep their order of creation (the sort is stable).
  const patterns = candidates
    .flatMap((candidate) => phrasesOf(candidate).map((phrase) => ({ candidate, phrase })))
    .sort((a, b) => b.phrase.length - a.phrase.length);
  for (const { candidate, phrase } of patterns) {
    const pattern = buildIngredientNamePattern(phrase, wordFormVariants);
    if (!pattern) continue;
    for (const match of text.matchAll(pattern)) {
      const range = { start: match.index, end: match.index + match[0].length };
      if (isTaken(range) || (!/\s/.test(match[0]) && isVerbUse(text, range.start, range.end))) continue;
      record(candidate, range);
    }
  }

  const byWordForm = new Map<string, Candidate[]>();
  for (const candidate of candidates) {
    for (const form of candidate.tokens.flatMap(wordFormVariants)) {
      const list = byWordForm.get(form) ?? [];
      if (!list.includes(candidate)) list.push(candidate);
      byWordForm.set(form, list);
    }
  }

  const words = [...text.matchAll(wordPattern)].map((match) => ({
    word: match[0].toLowerCase(), start: match.index, end: match.index + match[0].length,
  }));
  const oneWordHits: Hit[] = [];
  // Describing words of one line's name ('roasted'): part of a mention only beside that line's food.
  const weakHits: Hit[] = [];
  const unsure: Array<{ readonly word: Hit; readonly namers: readonly Candidate[] }> = [];
  for (const word of words) {
    if (isTaken(word) || word.word.length <= 2) continue;
    if (isNextToEquipment(text, word.start, word.end) || isVerbUse(text, word.start, word.end)) continue;
    const forms = byWordForm.get(word.word) ?? [];
    if (DESCRIBES.test(word.word) && !forms.some((owner) => namesFood(owner, word.word))) {
      if (forms.length === 1) weakHits.push({ ...word, candidate: forms[0]! });
      continue;
    }
    // A word several lines share belongs to the one whose food it names ('apples': the apples,
    // not the apple cider vinegar); words that only describe or make up another food name none.
    const owners = forms.filter((owner) => mayName(owner, word.word));
    const namers = owners.length > 1 ? owners.filter((owner) => namesFood(owner, word.word)) : owners;
    if (namers.length === 1) oneWordHits.push({ ...word, candidate: namers[0]! });
    else if (namers.length > 1) unsure.push({ word: { ...word, candidate: namers[0]! }, namers });
  }
  // ...or to the line named right beside it ('roasted peppers', 'salt and pepper').
  const beside = (a: Range, b: Range) => {
    const [first, second] = a.start < b.start ? [a, b] : [b, a];
    return second.start >= first.end && second.start - first.end <= 30 && betweenHoldsOnlyStopWords(text.slice(first.end, second.start));
  };
  for (const { word, namers } of unsure) {
    const owners = new Set([...oneWordHits, ...weakHits].filter((hit) => namers.includes(hit.candidate) && beside(hit, word)).map((hit) => hit.candidate));
    if (owners.size === 1) oneWordHits.push({ ...word, candidate: [...owners][0]! });
  }

  const fuzzyForms = candidates.flatMap((candidate) =>
    candidate.tokens.filter((token) => token.length > 2).flatMap(wordFormVariants).map((form) => ({ form, candidate })));
  const fuzzyHits: Hit[] = [];
  for (const word of words) {
    if (!mayBeMisspelt(word.word) || isTaken(word) || oneWordHits.some((hit) => overlaps(hit, word))) continue;
    // A word made of a food's name and more ('salty', 'applesauce') is another word.
    const grown = new Set(
      fuzzyForms.filter(({ form }) => grewFrom(word.word, form)).map(({ candidate }) => candidate),
    );
    const owners = new Set(
      fuzzyForms
        .filter(({ form, candidate }) => !grown.has(candidate) && similarEnough(word.word, form) && mayName(candidate, form))
        .map(({ candidate }) => candidate),
    );
    if (owners.size !== 1 || isNextToEquipment(text, word.start, word.end) || isVerbUse(text, word.start, word.end)) continue;
    fuzzyHits.push({ ...word, candidate: [...owners][0]! });
  }

  const groups = new Map<Candidate, Hit[]>();
  for (const hit of [...oneWordHits, ...fuzzyHits]) groups.set(hit.candidate, [...(groups.get(hit.candidate) ?? []), hit]);
  for (const hit of weakHits) groups.get(hit.candidate)?.push(hit);
  for (const [candidate, hits] of groups) {
    hits.sort((a, b) => a.start - b.start);
    let span: Range = hits[0]!;
    let names = !weakHits.includes(hits[0]!);
    const close = () => {
      if (names && !isTaken(span)) record(candidate, span);
    };
    for (const hit of hits.slice(1)) {
      const gap = hit.start - span.end;
      if (gap <= 30 && betweenHoldsOnlyStopWords(text.slice(span.end, hit.start))) span = { start: span.start, end: hit.end };
      else {
        close();
        span = hit;
        names = false;
      }
      names ||= !weakHits.includes(hit);
    }
    close();
  }

  const named = new Set<string>();
  return mentions
    .sort((a, b) => a.startIndex - b.startIndex)
    .map((mention) => {
      if (!named.has(mention.ingredientId)) {
        named.add(mention.ingredientId);
        return mention;
      }
      return { ...mention, laterMention: true as const };
    });
};

/** Whether a word is the last of a food's name, the one that names the food ('crust' of pie crust). */
const namesFood = (candidate: Candidate, word: string): boolean =>
  candidate.foods.some((food) => wordFormVariants(food.tokens.at(-1)!).includes(word));

// Foods made from another: 'beef' alone is no beef stock, 'apple' no apple cider vinegar,
// 'garlic' no garlic powder. (A cheese is named by its kind alone: 'parmesan'.)
const madeFromAnother = new Set(
  ("stock broth bouillon oil vinegar juice zest milk butter powder paste sauce extract flakes salt syrup water " +
    "seasoning granules puree purée molasses jam jelly").split(" "),
);

/**
 * Whether a word of a line's name may name that line's food alone: its last word does; an
 * earlier word does unless it only describes ('red' of red onion) or the food is made from it.
 */
const mayName = (candidate: Candidate, word: string): boolean => {
  if (namesFood(candidate, word)) return true;
  if (wordFormVariants(word).some((form) => commonKitchenWords.has(form)) || DESCRIBES.test(word)) return false;
  return candidate.foods.some((food) =>
    food.tokens.some((token) => wordFormVariants(token).includes(word)) && !madeFromAnother.has(food.tokens.at(-1)!.replace(/[^a-zé]/g, "")));
};


/**
 * A step's word may be a misspelt ingredient only when it is long enough that a slip is
 * likelier than another word (five letters or more) and the text does not use it for
 * something else (a method, equipment or joining word).
 */
const mayBeMisspelt = (word: string): boolean =>
  word.length >= 5 && !commonKitchenWords.has(word) && !equipmentWords.has(word) && !ingredientStopWords.has(word);

const VERB_ENDING = /(?:ed|ing)$/;

const grewFrom = (word: string, form: string): boolean =>
  word.length > form.length && word.startsWith(form) && !PLURAL_OR_MARK.test(word.slice(form.length));
// What one form may have beyond another and still be that word: a plural's ending or a mark ('sauce:').
const PLURAL_OR_MARK = /^(?:e?s|[^a-z]{1,2})$/;

/**
 * Near spellings keep their first letter ('chiken', 'parmesean'); 'wells' is no bell pepper.
 * One word inside another is the same word only with a plural's or a mark's few letters more
 * ('apples' is no applesauce), and a verb's ending is no slip ('oiled', 'browned', 'whisking').
 */
const similarEnough = (word: string, form: string): boolean => {
  if (word.charAt(0) !== form.charAt(0)) return false;
  if (VERB_ENDING.test(word) !== VERB_ENDING.test(form)) return false;
  if (VERB_ENDING.test(word)) return similarEnough(word.replace(VERB_ENDING, ""), form.replace(VERB_ENDING, ""));
  const [shorter, longer] = word.length <= form.length ? [word, form] : [form, word];
  if (longer.includes(shorter)) return longer.startsWith(shorter) && PLURAL_OR_MARK.test(longer.slice(shorter.length));
  if (longer.length - shorter.length > 2) return false;
  return 1 - editDistance(word, form) / longer.length >= 0.75;
};
