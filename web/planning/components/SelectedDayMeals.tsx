import { Plus } from "lucide-react";
import { Button } from "../../ui";
import { shortDayTitle } from "../calendar/dateTexts";
import { mealTypeStyle } from "../calendar/mealTypeStyles";
import type { DayMealsProps } from "./DayDetailPanel";
import { PlannedMealRow } from "./PlannedMealRow";

/** The phone's list under the month: the day's meals in the order they were read, not regrouped. */
export const SelectedDayMeals = ({ date, meals, onAddMeal, onDeleteMeal, onOpenRecipe }: DayMealsProps) => (
  <section className="rounded-xl border bg-card p-3" data-slot="selected-day-meals">
    <div className="mb-2 flex items-center justify-between">
      <h2 className="font-heading text-lg">{shortDayTitle(date)}</h2>
      <Button size="sm" onClick={onAddMeal}>
        <Plus />
        Add
      </Button>
    </div>
    {meals.length === 0 ? (
      <div className="py-6 text-center">
        <p className="text-sm font-medium">No meals planned</p>
        <p className="text-xs text-muted-foreground">Tap a day above, then add a recipe</p>
      </div>
    ) : (
      meals.map((meal) => (
        <PlannedMealRow
          key={meal.id}
          meal={meal}
          style={mealTypeStyle(meal.mealType)}
          onDelete={onDeleteMeal}
          onNavigate={onOpenRecipe}
        />
      ))
    )}
  </section>
);
