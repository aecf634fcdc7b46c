import { Plus } from "lucide-react";
import type { MealPlanItemId, RecipeId } from "../../data";
import { Button } from "../../ui";
import { monthDayTitle, weekdayName } from "../calendar/dateTexts";
import { mealsInTypeOrder, mealTypesPresent } from "../calendar/dayMeals";
import { mealTypeStyle } from "../calendar/mealTypeStyles";
import type { ScheduledMeal } from "../scheduledMeals";
import { PlannedMealRow } from "./PlannedMealRow";

export interface DayMealsProps {
  readonly date: Date;
  readonly meals: ReadonlyArray<ScheduledMeal>;
  readonly onAddMeal: () => void;
  readonly onDeleteMeal: (itemId: MealPlanItemId) => void;
  readonly onOpenRecipe: (recipeId: RecipeId) => void;
}

export const DayDetailPanel = ({ date, meals, onAddMeal, onDeleteMeal, onOpenRecipe }: DayMealsProps) => (
  <div className="flex h-full flex-col gap-4 p-4">
    <div>
      <div className="text-xs font-medium uppercase tracking-wide text-muted-foreground">{weekdayName(date)}</div>
      <h2 className="font-heading text-2xl">{monthDayTitle(date)}</h2>
    </div>
    <div className="min-h-0 flex-1 space-y-4 overflow-y-auto">
      {meals.length === 0 ? (
        <div className="py-10 text-center">
          <p className="font-medium">No meals planned</p>
          <p className="text-sm text-muted-foreground">Add a recipe to get started</p>
        </div>
      ) : (
        mealTypesPresent(meals).map((type) => (
          <section key={type}>
            <h3 className="mb-1 text-xs font-medium uppercase tracking-wide text-muted-foreground">{type}</h3>
            {mealsInTypeOrder(meals)
              .filter((meal) => meal.mealType === type)
              .map((meal) => (
                <PlannedMealRow
                  key={meal.id}
                  meal={meal}
                  style={mealTypeStyle(type)}
                  onDelete={onDeleteMeal}
                  onNavigate={onOpenRecipe}
                />
              ))}
          </section>
        ))
      )}
    </div>
    <Button className="w-full" onClick={onAddMeal}>
      <Plus />
      Add Recipe
    </Button>
  </div>
);
