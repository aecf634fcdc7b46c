import { mealTypes } from "../../data";

interface Typed {
  readonly mealType: string;
}

/** Breakfasts, lunches, dinners, then snacks, each kept in the order given; unknown types are left out. */
export const mealsInTypeOrder = <T extends Typed>(meals: ReadonlyArray<T>): T[] =>
  mealTypes.flatMap((type) => meals.filter((meal) => meal.mealType === type));

/** The meal types present on a day, in meal-type order. */
export const mealTypesPresent = (meals: ReadonlyArray<Typed>): string[] =>
  mealTypes.filter((type) => meals.some((meal) => meal.mealType === type));

const maxDayChips = 5;

interface DayChips<T> {
  readonly shown: T[];
  /** Meals beyond the chips, counted over every meal of the day. */
  readonly hidden: number;
}

export const dayChips = <T extends Typed>(meals: ReadonlyArray<T>): DayChips<T> => {
  const shown = mealsInTypeOrder(meals).slice(0, maxDayChips);
  return { shown, hidden: meals.length - shown.length };
};
