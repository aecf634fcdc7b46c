// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MealPlanItemId, RecipeId } from "../../data";
import { localDay } from "../calendar/dates";
import type { ScheduledMeal } from "../scheduledMeals";
import { CalendarDayCell } from "./CalendarDayCell";

// The cell needs only the vocabularies, not the store the data folder starts.
vi.mock("../../data", () => import("../../data/vocabularies"));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

const meal = (n: number, mealType: string): ScheduledMeal => ({
  id: `item${n}` as MealPlanItemId, recipeId: `r${n}` as RecipeId, recipeName: `Dish ${n}`, mealType,
});

const render = (meals: ScheduledMeal[], compact = false) => {
  const container = document.createElement("div");
  document.body.append(container);
  const calls = { click: vi.fn(), add: vi.fn(), remove: vi.fn() };
  root = createRoot(container);
  act(() =>
    root!.render(
      <CalendarDayCell
        date={localDay(2025, 2, 10)}
        isCurrentMonth
        meals={meals}
        compact={compact}
        onClick={calls.click}
        onAddMeal={calls.add}
        onDeleteMeal={calls.remove}
      />,
    ),
  );
  return { container, calls };
};

// The day's query gives meals by meal type as text: breakfast, dinner, lunch, snack.
const sevenMeals = [
  meal(1, "breakfast"), meal(2, "dinner"), meal(3, "dinner"), meal(4, "lunch"), meal(5, "snack"), meal(6, "breakfast"),
  meal(7, "snack"),
];

describe("a day of the month", () => {
  it("shows five of seven meals as chips, breakfasts first, and a badge for 2 more that opens the day", () => {
    const { container, calls } = render(sevenMeals);
    const chips = [...container.querySelectorAll('[data-slot="meal-chip"]')];
    expect(chips.map((chip) => chip.textContent)).toEqual(["BDish 1", "BDish 6", "LDish 4", "DDish 2", "DDish 3"]);
    const more = [...container.querySelectorAll("button")].find((button) => button.textContent === "+2 more")!;
    act(() => more.click());
    expect(calls.click).toHaveBeenCalledTimes(1);

    act(() => chips[2]!.querySelector<HTMLButtonElement>('[aria-label="Delete meal"]')!.click());
    expect(calls.remove).toHaveBeenCalledWith("item4");
    expect(calls.click).toHaveBeenCalledTimes(1);

    const cell = container.querySelector<HTMLElement>('[data-date="2025-03-10"]')!;
    act(() => cell.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    expect(calls.click).toHaveBeenCalledTimes(2);
  });

  it("shows no badge for five meals and one dot per meal type when compact", () => {
    expect(render(sevenMeals.slice(0, 5)).container.textContent).not.toContain("more");
    act(() => root?.unmount());
    const { container } = render(sevenMeals, true);
    expect(container.querySelectorAll('[data-slot="meal-chip"]')).toHaveLength(0);
    expect(container.querySelectorAll(".rounded-full.size-1\\.5")).toHaveLength(4);
  });
});
