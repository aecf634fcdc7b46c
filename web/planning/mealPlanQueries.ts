/** The meal-plan queries; every one skips soft-deleted plans, items and recipes. */
import type { SerializedQuery } from "../store";
import type { DateKey } from "./calendar/dates";
import { liveIngredientLines } from "./plannedRecipes";
import type { QueryMaker } from "./planningStore";

export const mealPlanForMonthQuery = (db: QueryMaker, firstDay: DateKey): SerializedQuery =>
  db.createQuery((q) =>
    q.selectFrom("mealPlans").select("id").where("startDate", "=", firstDay).where("isDeleted", "is not", 1).limit(1),
  );

/** Items of the range with their recipe's title, by date, then meal type as text. */
export const mealPlanItemsByDateQuery = (db: QueryMaker, first: DateKey, last: DateKey): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("mealPlanItems")
      .innerJoin("recipes", "recipes.id", "mealPlanItems.recipeId")
      .select(["mealPlanItems.id", "mealPlanItems.recipeId", "mealPlanItems.date", "mealPlanItems.mealType"])
      .select("recipes.title as recipeName")
      .where("mealPlanItems.date", ">=", first)
      .where("mealPlanItems.date", "<=", last)
      .where("mealPlanItems.isDeleted", "is not", 1)
      .where("recipes.isDeleted", "is not", 1)
      .orderBy("mealPlanItems.date")
      .orderBy("mealPlanItems.mealType"),
  );

export const plannedRecipesQuery = (db: QueryMaker, first: DateKey, last: DateKey): SerializedQuery =>
  db.createQuery((q) =>
    q
      .selectFrom("mealPlanItems")
      .innerJoin("recipes", "recipes.id", "mealPlanItems.recipeId")
      .select(["recipes.id", "recipes.title", "mealPlanItems.date"])
      .select((eb) => [liveIngredientLines(eb).as("ingredients")])
      .where("mealPlanItems.date", ">=", first)
      .where("mealPlanItems.date", "<=", last)
      .where("mealPlanItems.isDeleted", "is not", 1)
      .where("recipes.isDeleted", "is not", 1),
  );

