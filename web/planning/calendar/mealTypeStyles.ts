import { mealTypes, type MealType } from "../../data";

export interface MealTypeStyle {
  readonly label: string;
  readonly color: string;
  readonly bgColor: string;
}

const mealTypeStyles: Readonly<Record<MealType, MealTypeStyle>> = {
  breakfast: { label: "B", color: "text-meal-breakfast", bgColor: "bg-meal-breakfast-bg" },
  lunch: { label: "L", color: "text-meal-lunch", bgColor: "bg-meal-lunch-bg" },
  dinner: { label: "D", color: "text-meal-dinner", bgColor: "bg-meal-dinner-bg" },
  snack: { label: "S", color: "text-meal-snack", bgColor: "bg-meal-snack-bg" },
};

const isMealType = (value: string): value is MealType => (mealTypes as ReadonlyArray<string>).includes(value);

/** A meal of a type the table does not know (from another device's data) looks like dinner. */
export const mealTypeStyle = (mealType: string): MealTypeStyle =>
  isMealType(mealType) ? mealTypeStyles[mealType] : mealTypeStyles.dinner;
