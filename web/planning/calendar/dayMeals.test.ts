import { describe, expect, it } from "vitest";
import { dayChips, mealTypesPresent } from "./dayMeals";
import { mealTypeStyle } from "./mealTypeStyles";

const meal = (mealType: string, name: string) => ({ mealType, name });

describe("a day's chips", () => {
  it("shows five of seven meals, breakfasts first, and counts two more", () => {
    // The order the day's query gives: by meal type as text.
    const meals = [
      meal("breakfast", "Oats"), meal("breakfast", "Eggs"), meal("dinner", "Stew"), meal("dinner", "Pie"),
      meal("lunch", "Soup"), meal("snack", "Nuts"), meal("snack", "Figs"),
    ];
    const { shown, hidden } = dayChips(meals);
    expect(shown.map((m) => m.name)).toEqual(["Oats", "Eggs", "Soup", "Stew", "Pie"]);
    expect(hidden).toBe(2);
    expect(mealTypesPresent(meals)).toEqual(["breakfast", "lunch", "dinner", "snack"]);
  });

  it.each([
    [0, 0],
    [5, 0],
    [6, 1],
  ])("%i meals leave %i hidden", (count, hidden) =>
    expect(dayChips(Array.from({ length: count }, () => meal("lunch", "x"))).hidden).toBe(hidden),
  );

  it("styles an unknown meal type as dinner", () => {
    expect(mealTypeStyle("brunch")).toEqual(mealTypeStyle("dinner"));
    expect(mealTypeStyle("snack").label).toBe("S");
  });
});
