// The application with the recipes test page's harness, plus meals written
// straight to the store for the planning tests and benchmark (a month of
// meals would take a long while through the screens).
import "../recipes-app/page";
import { appDatabase, asRecipeId } from "../../../web/data";
import { localDay, toDateKey } from "../../../web/planning/calendar/dates";
import { addMealPlanItem, createMealPlanForMonth } from "../../../web/planning/mealPlanOperations";
import { mealPlanItemsByDateQuery } from "../../../web/planning/mealPlanQueries";

const mealTypes = ["breakfast", "lunch", "dinner", "snack"];

/**
 * `count` meals spread over the month's days (or all on `day`), round the meal types;
 * resolves with the month's number of meals once stored.
 */
const scheduleMeals = async (recipeIds: string[], year: number, month: number, count: number, day?: number): Promise<number> => {
  const plan = createMealPlanForMonth(appDatabase, { year, month });
  const days = localDay(year, month + 1, 0).getDate();
  for (let i = 0; i < count; i++)
    addMealPlanItem(appDatabase, plan, asRecipeId(recipeIds[i % recipeIds.length]!), toDateKey(localDay(year, month, day ?? 1 + (i % days))), mealTypes[i % 4]!);
  const first = toDateKey(localDay(year, month, 1));
  const last = toDateKey(localDay(year, month, days));
  return (await appDatabase.loadQuery(mealPlanItemsByDateQuery(appDatabase, first, last))).length;
};

const harness = (window as unknown as { harness: Record<string, unknown> }).harness;
Object.assign(harness, { scheduleMeals });
