/** Writing meal plans and their items; the texts of the errors are what callers see. */
import { asMealPlanId, asMealPlanItemId, type MealPlanId, type MealPlanItemId, type RecipeId } from "../data";
import { monthKeyRange, type DateKey, type YearMonth } from "./calendar/dates";
import { monthTitle } from "./calendar/dateTexts";
import type { PlanningStore } from "./planningStore";

export const createMealPlanForMonth = (db: Pick<PlanningStore, "insert">, month: YearMonth): MealPlanId => {
  const { first, last } = monthKeyRange(month);
  const created = db.insert("mealPlans", { name: monthTitle(month), startDate: first, endDate: last, notes: null });
  if (!created.ok) throw new Error("Failed to create meal plan");
  return asMealPlanId(created.value.id);
};

export const addMealPlanItem = (
  db: Pick<PlanningStore, "insert">,
  planId: MealPlanId,
  recipeId: RecipeId,
  date: DateKey,
  mealType: string,
): MealPlanItemId => {
  const created = db.insert("mealPlanItems", {
    mealPlanId: planId,
    recipeId,
    date,
    mealType,
    servings: null,
    notes: null,
  });
  if (!created.ok) throw new Error("Failed to add meal plan item");
  return asMealPlanItemId(created.value.id);
};

export const deleteMealPlanItem = (db: Pick<PlanningStore, "update">, itemId: MealPlanItemId): void => {
  db.update("mealPlanItems", { id: itemId, isDeleted: 1 });
};
