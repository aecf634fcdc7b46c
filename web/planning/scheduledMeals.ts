import type { MealPlanItemId, RecipeId } from "../data";
import type { DateKey } from "./calendar/dates";

export interface ScheduledMeal {
  readonly id: MealPlanItemId;
  readonly recipeId: RecipeId;
  readonly recipeName: string;
  readonly mealType: string;
}

export type MealsByDate = ReadonlyMap<DateKey, ReadonlyArray<ScheduledMeal>>;

/** Rows in query order, grouped by their day; days without meals get no entry. */
export const toMealsByDate = (rows: ReadonlyArray<Record<string, unknown>>): MealsByDate => {
  const byDate = new Map<DateKey, ScheduledMeal[]>();
  for (const row of rows) {
    const date = row["date"] as DateKey;
    const meal: ScheduledMeal = {
      id: row["id"] as MealPlanItemId,
      recipeId: row["recipeId"] as RecipeId,
      recipeName: (row["recipeName"] as string | null) ?? "Unknown Recipe",
      mealType: row["mealType"] as string,
    };
    const day = byDate.get(date);
    if (day) day.push(meal);
    else byDate.set(date, [meal]);
  }
  return byDate;
};

export const noMeals: ReadonlyArray<ScheduledMeal> = [];
