import { X } from "lucide-react";
import type { MealPlanItemId } from "../../data";
import { cn } from "../../ui";
import { mealTypeStyle } from "../calendar/mealTypeStyles";
import type { ScheduledMeal } from "../scheduledMeals";

export interface MealChipProps {
  readonly meal: ScheduledMeal;
  readonly onDelete: (itemId: MealPlanItemId) => void;
  /** Classes that show the delete button: on hover from some width, or always on touch screens. */
  readonly deleteVisibility: string;
  readonly className?: string;
}

/** A meal on its type's colour: letter, name on one line and a delete button. */
export const MealChip = ({ meal, onDelete, deleteVisibility, className }: MealChipProps) => {
  const style = mealTypeStyle(meal.mealType);
  return (
    <div
      data-slot="meal-chip"
      data-meal-type={meal.mealType}
      className={cn("group/chip flex min-w-0 items-center gap-1 rounded px-1.5 text-[11px] leading-4", style.bgColor, className)}
    >
      <span className={cn("shrink-0 font-semibold", style.color)}>{style.label}</span>
      <span className="min-w-0 flex-1 truncate">{meal.recipeName}</span>
      <button
        type="button"
        aria-label="Delete meal"
        onClick={(event) => {
          event.stopPropagation();
          onDelete(meal.id);
        }}
        className={cn("shrink-0 rounded-sm text-muted-foreground hover:text-destructive", deleteVisibility)}
      >
        <X className="size-3" />
      </button>
    </div>
  );
};
