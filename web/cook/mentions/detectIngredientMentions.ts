/**
 * Where a step names the recipe's ingredients: whole phrases first (longest first), then
 * single words in any form, then near spellings; hits of one ingredient a few stop words
 * apart become one mention ('chicken and the thighs').
 */
import { readLineAmounts, type ParsedIngredient } from "../../ingredients";
import { buildIngredientNamePattern, hasQuantityBefore, isNextToEquipment } from "./textContext";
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
  readonly hasQuantityInStep: boolean;
  /** Set on every mention of an ingredient after its first in the step: the amount is shown once. */
  readonly laterInStep?: true;
  readonly startIndex: number;
  readonly endIndex: number;
}

interface Candidate {
  readonly ingredient: StepIngredient;
  readonly tokens: ReadonlyArray<string>;
}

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

const overlaps = (a: Range, b: Range) => a.start < b.end && b.start < a.end;

const phrasesOf = ({ ingredient, tokens }: Candidate): string[] => {
  const name = ingredient.parsed.name;
  const phrases = [name];
  const joined = tokens.join(" ");
  if (tokens.length >= 2 && joined.toLowerCase() !== name.toLowerCase()) phrases.push(joined);
  for (let length = tokens.length - 1; length >= 2; length--) {
    for (let start = 0; start + length <= tokens.length; start++) phrases.push(tokens.slice(start, start + length).join(" "));
  }
  return phrases;
};

const wordPattern = /[A-Za-z\u00C0-\u024F]+/g;

const betweenHoldsOnlyStopWords = (between: string): boolean => {
  const words = between.replace(/[^A-Za-z\s]/g, "").trim().toLowerCase().split(/\s+/).filter(Boolean);
  return words.length === 0 || (words.length <= 3 && words.every((word) => ingredientStopWords.has(word)));
};

export const detectIngredientMentions = (text: string, ingredients: ReadonlyArray<StepIngredient>): IngredientMention[] => {
  if (!text || ingredients.length === 0) return [];
  const candidates: Candidate[] = ingredients
    .filter((ingredient) => ingredient.parsed.name.length > 1)
    .map((ingredient) => ({ ingredient, tokens: ingredientCoreTokens(ingredient.parsed.name) }))
    .filter((candidate) => candidate.tokens.length > 0);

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
      if (!isTaken(range)) record(candidate, range);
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
  for (const word of words) {
    const owners = byWordForm.get(word.word);
    if (isTaken(word) || word.word.length <= 2 || owners?.length !== 1) continue;
    if (isNextToEquipment(text, word.start, word.end)) continue;
    if (commonKitchenWords.has(word.word) && !namesFood(owners[0]!, word.word)) continue;
    oneWordHits.push({ ...word, candidate: owners[0]! });
  }

  const fuzzyForms = candidates.flatMap((candidate) =>
    candidate.tokens.filter((token) => token.length > 2).flatMap(wordFormVariants).map((form) => ({ form, candidate })));
  const fuzzyHits: Hit[] = [];
  for (const word of words) {
    if (!mayBeMisspelt(word.word) || isTaken(word) || oneWordHits.some((hit) => overlaps(hit, word))) continue;
    const owners = new Set(
      fuzzyForms.filter(({ form }) => similarEnough(word.word, form)).map(({ candidate }) => candidate),
    );
    if (owners.size !== 1 || isNextToEquipment(text, word.start, word.end)) continue;
    fuzzyHits.push({ ...word, candidate: [...owners][0]! });
  }

  const groups = new Map<Candidate, Hit[]>();
  for (const hit of [...oneWordHits, ...fuzzyHits]) groups.set(hit.candidate, [...(groups.get(hit.candidate) ?? []), hit]);
  for (const [candidate, hits] of groups) {
    hits.sort((a, b) => a.start - b.start);
    let span: Range = hits[0]!;
    const close = () => {
      if (!isTaken(span)) record(candidate, span);
    };
    for (const hit of hits.slice(1)) {
      const gap = hit.start - span.end;
      if (gap <= 30 && betweenHoldsOnlyStopWords(text.slice(span.end, hit.start))) span = { start: span.start, end: hit.end };
      else {
        close();
        span = hit;
      }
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
      return { ...mention, laterInStep: true as const };
    });
};

/** Whether a word is the last of an ingredient's name, the one that names the food ('crust' of pie crust). */
const namesFood = (candidate: Candidate, word: string): boolean =>
  wordFormVariants(candidate.tokens.at(-1)!).includes(word);

/**
 * A step's word may be a misspelt ingredient only when it is long enough that a slip is
 * likelier than another word (five letters or more) and the text does not use it for
 * something else (a method, equipment or joining word).
 */
const mayBeMisspelt = (word: string): boolean =>
  word.length >= 5 && !commonKitchenWords.has(word) && !equipmentWords.has(word) && !ingredientStopWords.has(word);

/** Near spellings keep their first letter ('chiken', 'parmesean'); 'wells' is no bell pepper. */
const similarEnough = (word: string, form: string): boolean => {
  if (word.charAt(0) !== form.charAt(0)) return false;
  const [shorter, longer] = word.length <= form.length ? [word, form] : [form, word];
  if (longer.includes(shorter)) return shorter.length / longer.length >= 0.6;
  if (longer.length - shorter.length > 2) return false;
  return 1 - editDistance(word, form) / longer.length >= 0.75;
};
