import { afterAll, describe, expect, it } from "vitest";
import { createMemoryAppDatabase } from "../data/memoryAppDatabase.testing";
import { asMealPlanId, asRecipeId, deleteRecipe, type RecipeId } from "../data";
import { localDay, toDateKey } from "./calendar/dates";
import { addMealPlanItem, createMealPlanForMonth, deleteMealPlanItem } from "./mealPlanOperations";
import { mealPlanForMonthQuery, mealPlanItemsByDateQuery, plannedRecipesQuery } from "./mealPlanQueries";
import { addMenuItem, createMenu, deleteMenu, deleteMenuItem } from "./menuOperations";
import { menuItemsQuery, menuRecipesQuery, menusQuery } from "./menuQueries";
import { toMealsByDate } from "./scheduledMeals";
import { toMenuItemsByCourse, toMenuSummary } from "./menuEntries";
import { ingredientLineCount, toPlannedRecipe, type PlannedRecipe } from "./plannedRecipes";

const setup = async () => {
  const store = createMemoryAppDatabase();
  await store.settle();
  const { db } = store;
  const recipe = (title: string, lines: string[] = []): RecipeId => {
    const created = db.insert("recipes", { title, method: "", rating: 0 });
    if (!created.ok) throw new Error("recipe");
    const id = asRecipeId(created.value.id);
    for (const item of lines) db.insert("ingredients", { recipeId: id, item });
    return id;
  };
  const load = async (query: ReturnType<typeof mealPlanItemsByDateQuery>) => {
    await store.settle();
    return (await db.loadQuery(query)) as unknown as Array<Record<string, unknown>>;
  };
  return { ...store, recipe, load };
};

const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

describe("meal plans", () => {
  it.each(["Asia/Tokyo", "America/Los_Angeles"])("under %s the 1st of a month keys and files as its own day", async (zone) => {
    process.env.TZ = zone;
    const { db, recipe, load } = await setup();
    const soup = recipe("Soup");
    const planId = createMealPlanForMonth(db, { year: 2025, month: 2 });
    addMealPlanItem(db, planId, soup, toDateKey(localDay(2025, 2, 1)), "dinner");
    const [plan] = await load(mealPlanForMonthQuery(db, "2025-03-01"));
    expect(plan?.["id"]).toBe(planId);
    const rows = await load(mealPlanItemsByDateQuery(db, "2025-03-01", "2025-03-31"));
    expect(rows.map((row) => [row["date"], row["recipeName"]])).toEqual([["2025-03-01", "Soup"]]);
    const stored = await load(db.createQuery((q) => q.selectFrom("mealPlans").select(["name", "startDate", "endDate", "notes"])));
    expect(stored).toEqual([{ name: "March 2025", startDate: "2025-03-01", endDate: "2025-03-31", notes: null }]);
  });

  it("reads a month's range by text, orders by meal type text, and leaves out deleted items and recipes", async () => {
    const { db, recipe, load } = await setup();
    const [a, b, gone] = [recipe("A", ["1 egg", "2 cups flour"]), recipe("B", ["salt"]), recipe("Gone", ["x"])];
    const plan = createMealPlanForMonth(db, { year: 2025, month: 2 });
    for (const [id, date, type] of [
      [a, "2025-02-28", "dinner"], [a, "2025-03-01", "lunch"], [a, "2025-03-01", "dinner"], [b, "2025-03-31", "breakfast"],
      [b, "2025-04-01", "snack"], [gone, "2025-03-10", "dinner"],
    ] as const)
      addMealPlanItem(db, plan, id, date, type);
    const removed = addMealPlanItem(db, plan, b, "2025-03-15", "snack");
    deleteMealPlanItem(db, removed);
    await deleteRecipe(db, gone);

    const byDate = toMealsByDate(await load(mealPlanItemsByDateQuery(db, "2025-03-01", "2025-03-31")));
    expect([...byDate.keys()]).toEqual(["2025-03-01", "2025-03-31"]);
    expect(byDate.get("2025-03-01")!.map((meal) => meal.mealType)).toEqual(["dinner", "lunch"]);

    const planned = (await load(plannedRecipesQuery(db, "2025-03-01", "2025-03-31"))).map(toPlannedRecipe);
    expect(planned.map((r) => r.title).sort()).toEqual(["A", "A", "B"]);
    expect(ingredientLineCount(planned)).toBe(5);
    expect(planned.find((r) => r.title === "B")).toMatchObject({ date: "2025-03-31", ingredients: [{ item: "salt" }] });

    expect(toMealsByDate(await load(mealPlanItemsByDateQuery(db, "2025-05-01", "2025-05-31"))).size).toBe(0);
    expect(await load(plannedRecipesQuery(db, "2025-05-01", "2025-05-31"))).toEqual([]);
  });

  it("refuses an id of the wrong form with the texts callers see", async () => {
    const { db, recipe } = await setup();
    expect(() => addMealPlanItem(db, asMealPlanId("nope"), recipe("A"), "2025-03-01", "dinner")).toThrow(
      "Failed to add meal plan item",
    );
    const refusing = { insert: () => ({ ok: false as const, error: { type: "TableId" } }) } as never;
    expect(() => createMealPlanForMonth(refusing, { year: 2025, month: 0 })).toThrow("Failed to create meal plan");
  });
});

describe("menus", () => {
  it("counts live items, lists them by course in the order added, and yields a recipe twice under two courses", async () => {
    const { db, recipe, load } = await setup();
    const [steak, salad, pie] = [recipe("Steak", ["1 steak"]), recipe("Salad", ["lettuce", "oil"]), recipe("Pie")];
    const older = createMenu(db, "Picnic", "   ".trim());
    await load(menusQuery(db));
    const menu = createMenu(db, "Dinner Party", "Birthday");
    let clock = 1_700_000_000_000;
    const now = () => clock++;
    addMenuItem(db, menu, steak, "Main", now);
    addMenuItem(db, menu, salad, "Appetizer", now);
    addMenuItem(db, menu, pie, "Main", now);
    addMenuItem(db, menu, steak, "Side", now);
    addMenuItem(db, menu, salad, "Brunch", now);
    const dropped = addMenuItem(db, menu, pie, "Dessert", now);
    deleteMenuItem(db, dropped);

    const summaries = (await load(menusQuery(db))).map(toMenuSummary);
    expect(summaries).toEqual([
      { id: menu, name: "Dinner Party", occasion: "Birthday", itemCount: 5 },
      { id: older, name: "Picnic", occasion: null, itemCount: 0 },
    ]);
    const byCourse = toMenuItemsByCourse(await load(menuItemsQuery(db, menu)));
    expect([...byCourse.keys()]).toEqual(["Appetizer", "Soup", "Salad", "Main", "Side", "Dessert", "Drink", "Other", "Brunch"]);
    expect(byCourse.get("Main")!.map((e) => e.recipeTitle)).toEqual(["Steak", "Pie"]);
    expect(byCourse.get("Dessert")).toEqual([]);

    const recipes = (await load(menuRecipesQuery(db, menu))).map(toPlannedRecipe);
    expect(recipes.filter((r) => r.title === "Steak")).toHaveLength(2);
    expect(ingredientLineCount(recipes)).toBe(6);

    deleteMenu(db, menu);
    expect((await load(menusQuery(db))).map((row) => row["name"])).toEqual(["Picnic"]);
  });

  it("carries one live picture of the recipe", async () => {
    const { db, recipe, load } = await setup();
    const soup = recipe("Soup");
    const dead = db.insert("images", { relation: "recipes", relationId: soup, image: "data:old" });
    if (dead.ok) db.update("images", { id: dead.value.id as never, isDeleted: 1 });
    const menu = createMenu(db, "Lunch");
    addMenuItem(db, menu, soup, "Soup");
    expect(toMenuItemsByCourse(await load(menuItemsQuery(db, menu))).get("Soup")![0]!.recipeImage).toBeUndefined();
    db.insert("images", { relation: "recipes", relationId: soup, image: "data:image/jpeg;base64,AA" });
    expect(toMenuItemsByCourse(await load(menuItemsQuery(db, menu))).get("Soup")![0]!.recipeImage).toBe(
      "data:image/jpeg;base64,AA",
    );
  });

  it("refuses a blank name by its value type and a bad id with the caller's text", async () => {
    const { db } = await setup();
    expect(() => createMenu(db, "")).toThrow();
    expect(() => addMenuItem(db, createMenu(db, "M"), asRecipeId("bad"), "Main")).toThrow("Failed to add menu item");
  });
});

describe("ingredientLineCount", () => {
  it("counts the lines that go on a list, not section headers", () => {
    const recipe = (...items: string[]) => ({ id: "r", title: "R", ingredients: items.map((item, i) => ({ item, id: `${i}` })) }) as unknown as PlannedRecipe;
    expect(ingredientLineCount([
      recipe("For the batter:", "1 cup flour", "2 eggs", "Sauce", "1 tbsp soy sauce"),
      recipe("Salt, to taste"),
    ])).toBe(4);
  });
});
