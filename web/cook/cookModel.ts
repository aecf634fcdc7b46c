/** What the cook-mode screen shows of a recipe, worked out once per recipe. */
import type { RecipeDetail, RecipeIngredient } from "../data";
import { formatQuantity, parseIngredientLine } from "../ingredients";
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
  return {
    steps,
    mentions: steps.map((step) => detectIngredientMentions(step.text, ingredients)),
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

/**
 * An ingredient chip shows the amount when the step itself gives none, once per step, before
 * the step's own words: '2 cup flour'.
 */
export const ingredientChipText = (mention: IngredientMention, inlineUnits: boolean, ratio: number): string => {
  if (!inlineUnits || mention.hasQuantityInStep || mention.laterInStep || !mention.quantity) return mention.text;
  const upper = formatQuantity(mention.quantity * ratio);
  const amount = mention.quantityFrom === undefined ? upper : `${formatQuantity(mention.quantityFrom * ratio)}–${upper}`;
  return [amount, mention.unit, mention.text].filter(Boolean).join(" ");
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
