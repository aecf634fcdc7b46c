/** The meal-plan data hooks; they all work on `appDatabase`. */
import { useCallback, useMemo } from "react";
import { useQueryRows } from "../../store/react";
import { appDatabase, asMealPlanId, type MealPlanId, type MealPlanItemId, type RecipeId } from "../../data";
import { monthKeyRange, type DateKey } from "../calendar/dates";
import { addMealPlanItem, createMealPlanForMonth, deleteMealPlanItem } from "../mealPlanOperations";
import { mealPlanForMonthQuery, mealPlanItemsByDateQuery, plannedRecipesQuery } from "../mealPlanQueries";
import { toPlannedRecipe, type PlannedRecipe } from "../plannedRecipes";
import { toMealsByDate, type MealsByDate } from "../scheduledMeals";

export const useMealPlanItemsByDate = (first: DateKey, last: DateKey): MealsByDate => {
  const rows = useQueryRows(useMemo(() => mealPlanItemsByDateQuery(appDatabase, first, last), [first, last]));
  return useMemo(() => toMealsByDate(rows), [rows]);
};

export const useMealPlanIdForMonth = (year: number, month: number): MealPlanId | undefined => {
  const { first } = monthKeyRange({ year, month });
  const rows = useQueryRows(useMemo(() => mealPlanForMonthQuery(appDatabase, first), [first]));
  const id = rows[0]?.["id"];
  return typeof id === "string" ? asMealPlanId(id) : undefined;
};

export const useCreateMealPlanForMonth = () =>
  useCallback((year: number, month: number) => createMealPlanForMonth(appDatabase, { year, month }), []);

export const useAddMealPlanItem = () =>
  useCallback(
    (planId: MealPlanId, recipeId: RecipeId, date: DateKey, mealType: string) =>
      addMealPlanItem(appDatabase, planId, recipeId, date, mealType),
    [],
  );

export const useDeleteMealPlanItem = () =>
  useCallback((itemId: MealPlanItemId) => deleteMealPlanItem(appDatabase, itemId), []);

export const usePlannedRecipesWithIngredients = (first: DateKey, last: DateKey): ReadonlyArray<PlannedRecipe> => {
  const rows = useQueryRows(useMemo(() => plannedRecipesQuery(appDatabase, first, last), [first, last]));
  return useMemo(() => rows.map(toPlannedRecipe), [rows]);
};
