import type { IngredientMention } from "../mentions/detectIngredientMentions";
import { ingredientChipText } from "../cookModel";

interface IngredientChipProps {
  readonly mention: IngredientMention;
  readonly inlineUnits: boolean;
  readonly ratio: number;
  readonly onToggle: (ingredientId: string) => void;
}

// Amber is this chip's own colour, set apart from the token colours of the timers.
export const IngredientChip = ({ mention, inlineUnits, ratio, onToggle }: IngredientChipProps) => (
  <button
    type="button"
    data-slot="ingredient-chip"
    data-ingredient-id={mention.ingredientId}
    className="mx-0.5 inline rounded-full bg-amber-100 px-2 py-0.5 align-baseline text-amber-900 ring-1 ring-amber-300 outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background"
    onClick={(event) => {
      event.stopPropagation();
      onToggle(mention.ingredientId);
    }}
  >
    {ingredientChipText(mention, inlineUnits, ratio)}
  </button>
);
