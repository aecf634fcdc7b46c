/** What the cook-mode screen shows of a recipe, worked out once per recipe. */
import type { RecipeDetail, RecipeIngredient } from "../data";
import { parseIngredientLine, readLineAmounts } from "../ingredients";
import { edgeSwipeCloses, edgeSwipeZonePx, pageAfterDrag, pageDragShare } from "../ui";
import { detectIngredientMentions, type IngredientMention, type StepIngredient } from "./mentions/detectIngredientMentions";
import { parseServingsCount, scaleIngredientLine, servingsRatio } from "./servings";
import { orderIngredientsByFirstMention } from "./steps/orderIngredientsByFirstMention";
import { splitMethodIntoSteps, type MethodStep } from "./steps/splitMethodIntoSteps";

interface CookModel {
  readonly steps: ReadonlyArray<MethodStep>;
  readonly mentions: ReadonlyArray<ReadonlyArray<IngredientMention>>;
  /** 0 when the servings text holds no number. */
  readonly baseServings: number;
  /** The recipe's lines in the order the method first names them. */
  readonly checklist: ReadonlyArray<RecipeIngredient>;
}

export const cookModelOf = (recipe: RecipeDetail): CookModel => {
  const steps = splitMethodIntoSteps(recipe.method);
  const ingredients: StepIngredient[] = recipe.ingredients
    .map((row) => ({ id: row.id, parsed: parseIngredientLine(row.item) }))
    .filter((ingredient) => ingredient.parsed.name.length > 1);
  // An ingredient's amount is shown at its first mention in the method, not again in later steps.
  const named = new Set<string>();
  const mentions = steps.map((step) =>
    detectIngredientMentions(step.text, ingredients).map((mention) => {
      if (!named.has(mention.ingredientId)) {
        named.add(mention.ingredientId);
        return mention;
      }
      return mention.laterMention ? mention : { ...mention, laterMention: true as const };
    }));
  return {
    steps,
    mentions,
    baseServings: parseServingsCount(recipe.servings) ?? 0,
    checklist: orderIngredientsByFirstMention(recipe.ingredients, recipe.method),
  };
};

/** The servings cooked at first: the recipe's, or 4 when it names none. */
export const initialServings = (base: number): number => (base > 0 ? base : 4);

/** A saved step past the end (the method was shortened since) opens on the last step. */
export const openingStep = (saved: number | undefined, stepCount: number): number =>
  Math.max(0, Math.min(saved ?? 0, stepCount - 1));

export const checklistText = (line: string, base: number, target: number): string =>
  servingsRatio(base, target) === 1 ? line : scaleIngredientLine(line, base, target);

// A line used a little at a time says so: its whole amount belongs to no one step.
const DIVIDED = /\b(?:divided|separated|plus (?:more|extra))\b/i;

/** The amount a line opens with, as the line writes it (scaled where it stands): '1 cup plus 1 tablespoon'. */
const writtenAmountOf = (line: string, ratio: number): { text: string; value: number; hasUnit: boolean } | undefined => {
  const shown = ratio === 1 ? line : scaleIngredientLine(line, 1, ratio);
  const measures = readLineAmounts(shown)?.measures;
  const first = measures?.[0];
  if (!measures || !first || first.value === 0) return undefined;
  const start = first.numbers[0]?.start ?? 0;
  return { text: shown.slice(start, measures.at(-1)!.end).trim(), value: first.value, hasUnit: first.unit !== undefined };
};

const looksPlural = (word: string) => /[^s]s$/i.test(word) || /(?:ies|oes|ves)$/i.test(word);

/**
 * An ingredient chip shows the line's own amount when the step itself gives none, at the
 * ingredient's first mention in the method only, before the step's own words, which it never
 * changes: '1 cup plus 1 tablespoon olive oil'. A count that would not agree with the step's
 * word stands apart: '2 × lemon'.
 */
export const ingredientChipText = (mention: IngredientMention, inlineUnits: boolean, ratio: number): string => {
  if (!inlineUnits || mention.hasQuantityInStep || mention.laterMention || !mention.quantity || DIVIDED.test(mention.line)) {
    return mention.text;
  }
  const amount = writtenAmountOf(mention.line, ratio);
  if (!amount) return mention.text;
  if (amount.hasUnit) return `${amount.text} ${mention.text}`;
  const lastWord = mention.text.split(/\s+/).at(-1) ?? "";
  const agrees = (amount.value > 1) === looksPlural(lastWord);
  return agrees ? `${amount.text} ${mention.text}` : `${amount.text} × ${mention.text}`;
};

/** A dot grows and darkens as the position nears it. */
export const dotLook = (index: number, position: number) => {
  const closeness = Math.max(0, 1 - Math.abs(index - position));
  return { width: 8 + 24 * closeness, opacity: 0.3 + 0.7 * closeness };
};

/** How far the strip follows a sideways drag, as a share of the width; resisted past the ends. */
export const stepDragShare = pageDragShare;

/** Where a released drag settles and how long the strip takes to get there. */
export const stepDragOutcome = (share: number, step: number, stepCount: number) => {
  const settled = pageAfterDrag(share, step, stepCount);
  const durationMs = settled === step
    ? Math.max(120, Math.round(Math.abs(share) * 350))
    : Math.max(120, Math.round((1 - Math.abs(share)) * 350));
  return { step: settled, durationMs };
};

export { edgeSwipeCloses, edgeSwipeZonePx as edgeSwipeStartPx };
