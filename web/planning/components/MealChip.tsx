import { X } from "lucide-react";
import type { MealPlanItemId } from "../../data";
import { cn } from "../../ui";
import { mealTypeStyle } from "../calendar/mealTypeStyles";
import type { ScheduledMeal } from "../scheduledMeals";

interface MealChipProps {
  readonly meal: ScheduledMeal;
  readonly onDelete: (itemId: MealPlanItemId) => void;
  /** Classes that show the delete button: on hover from some width, or always on touch screens. */
  readonly deleteVisibility: string;
  readonly className?: string;
  /** Up to two lines for the name where the view has the room (the week); else one, cut short. */
  readonly wrap?: boolean;
}

/** A meal on its type's colour: letter, name and a delete button. */
export const MealChip = ({ meal, onDelete, deleteVisibility, className, wrap = false }: MealChipProps) => {
  const style = mealTypeStyle(meal.mealType);
  return (
    <div
      data-slot="meal-chip"
      data-meal-type={meal.mealType}
      className={cn("group/chip flex min-w-0 gap-1 rounded px-1.5 text-[11px] leading-4", wrap ? "items-start py-0.5" : "items-center", style.bgColor, className)}
    >
      <span className={cn("shrink-0 font-semibold", style.color)}>{style.label}</span>
      <span className={cn("min-w-0 flex-1", wrap ? "line-clamp-2 break-words" : "truncate")}>{meal.recipeName}</span>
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
