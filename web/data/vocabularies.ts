export const mealTypes = ["breakfast", "lunch", "dinner", "snack"] as const;
export type MealType = (typeof mealTypes)[number];

export const menuCourses = ["Appetizer", "Soup", "Salad", "Main", "Side", "Dessert", "Drink", "Other"] as const;
export type MenuCourse = (typeof menuCourses)[number];

export interface Aisle {
  readonly name: string;
  readonly sortOrder: number;
}

const aisleNames = [
  "Produce",
  "Meat",
  "Seafood",
  "Dairy",
  "Beverages",
  "Deli",
  "Snacks",
  "Cereals",
  "Pasta, Rice and Beans",
  "Canned Veges",
  "Canned and Jar Goods",
  "International Cuisine",
  "Sauces and Condiments",
  "Baking Goods",
  "Oils and Dressings",
  "Spices and Seasonings",
  "Bakery",
  "Breads",
  "Cleaning Supplies",
  "Home and Garden",
  "Pet Products",
  "Beer, Wine and Spirits",
  "Health and Beauty",
  "Baby Products",
  "Frozen Foods",
] as const;

// The catch-all aisle sorts last whatever is added before it.
export const defaultAisles: ReadonlyArray<Aisle> = [
  ...aisleNames.map((name, index) => ({ name, sortOrder: index + 1 })),
  { name: "Miscellaneous", sortOrder: 99 },
];
