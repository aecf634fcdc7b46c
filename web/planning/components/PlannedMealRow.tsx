import { Suspense } from "react";
import { Trash2 } from "lucide-react";
import { useRecipe, type MealPlanItemId, type RecipeId } from "../../data";
import { cn } from "../../ui";
import type { MealTypeStyle } from "../calendar/mealTypeStyles";
import type { ScheduledMeal } from "../scheduledMeals";

interface PlannedMealRowProps {
  readonly meal: ScheduledMeal;
  readonly style: MealTypeStyle;
  readonly onDelete: (itemId: MealPlanItemId) => void;
  readonly onNavigate: (recipeId: RecipeId) => void;
}

const Letter = ({ style }: { style: MealTypeStyle }) => (
  <span className={cn("flex size-full items-center justify-center text-sm font-semibold", style.bgColor, style.color)}>
    {style.label}
  </span>
);

const Picture = ({ recipeId, style }: { recipeId: RecipeId; style: MealTypeStyle }) => {
  const picture = useRecipe(recipeId)?.images[0]?.image;
  return picture ? <img src={picture} alt="" loading="lazy" className="size-full object-cover" /> : <Letter style={style} />;
};

export const PlannedMealRow = ({ meal, style, onDelete, onNavigate }: PlannedMealRowProps) => (
  <div className="group flex items-center gap-2" data-slot="planned-meal">
    <button
      type="button"
      onClick={() => onNavigate(meal.recipeId)}
      className="flex min-w-0 flex-1 items-center gap-3 rounded-md p-1.5 text-left hover:bg-secondary"
    >
      <span className="size-12 shrink-0 overflow-hidden rounded-md">
        <Suspense fallback={<Letter style={style} />}>
          <Picture recipeId={meal.recipeId} style={style} />
        </Suspense>
      </span>
      <span className="line-clamp-2 text-sm font-medium">{meal.recipeName}</span>
    </button>
    <button
      type="button"
      aria-label="Remove meal"
      onClick={() => onDelete(meal.id)}
      className="shrink-0 rounded-md p-2 text-muted-foreground hover:text-destructive lg:opacity-0 lg:group-hover:opacity-100 lg:focus-visible:opacity-100 touch:opacity-100"
    >
      <Trash2 className="size-4" />
    </button>
  </div>
);
