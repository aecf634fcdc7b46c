/** The narrowing a cook sets on the library: the panel's values and the two quick filters. */
export interface RecipeFilters {
  /** Minutes, 15 to 105 in steps of 15. */
  readonly maxCookTime?: number;
  /** 1 to 10. */
  readonly minRating?: number;
  readonly ingredientSearch?: string;
  readonly selectedTags?: ReadonlyArray<string>;
}

export type QuickFilterKey = "high-rated" | "quick-meals";

export const quickFilterOptions: ReadonlyArray<{ readonly key: QuickFilterKey; readonly label: string }> = [
  { key: "high-rated", label: "High Rated" },
  { key: "quick-meals", label: "Quick Meals" },
];

const highRatedMinimum = 8;
const quickMealsMaximum = 30;

export interface FilterState {
  readonly quickFilters: ReadonlyArray<QuickFilterKey>;
  readonly filters: RecipeFilters;
}

const without = <K extends keyof RecipeFilters>(filters: RecipeFilters, key: K): RecipeFilters => {
  const { [key]: _, ...rest } = filters;
  return rest;
};

/** A chip turned on sets its panel value; turned off, it removes the value only when that is still the chip's own. */
export const toggleQuickFilter = ({ quickFilters, filters }: FilterState, key: QuickFilterKey): FilterState => {
  const on = !quickFilters.includes(key);
  const nextKeys = on ? [...quickFilters, key] : quickFilters.filter((k) => k !== key);
  const [field, value] = key === "high-rated" ? (["minRating", highRatedMinimum] as const) : (["maxCookTime", quickMealsMaximum] as const);
  const nextFilters = on ? { ...filters, [field]: value } : filters[field] === value ? without(filters, field) : filters;
  return { quickFilters: nextKeys, filters: nextFilters };
};

/** The panel's new values, with each chip on exactly while its condition holds. */
export const changePanelFilters = (quickFilters: ReadonlyArray<QuickFilterKey>, filters: RecipeFilters): FilterState => {
  const holds: Record<QuickFilterKey, boolean> = {
    "high-rated": filters.minRating !== undefined && filters.minRating >= highRatedMinimum,
    "quick-meals": filters.maxCookTime !== undefined && filters.maxCookTime <= quickMealsMaximum,
  };
  let keys = quickFilters.filter((key) => holds[key]);
  for (const { key } of quickFilterOptions) if (holds[key] && !keys.includes(key)) keys = [...keys, key];
  return { quickFilters: keys, filters };
};

export const hasPanelFilters = (filters: RecipeFilters): boolean =>
  filters.maxCookTime !== undefined ||
  filters.minRating !== undefined ||
  filters.ingredientSearch !== undefined ||
  filters.selectedTags !== undefined;

/** Whether anything but the category narrows the list. */
export const hasFilters = (textSearch: string, { quickFilters, filters }: FilterState): boolean =>
  textSearch !== "" || quickFilters.length > 0 || hasPanelFilters(filters);

/** "Any", "2+ hrs", '1h 45m' or '30m'. */
export const formatMaxCookTime = (minutes: number | undefined): string => {
  if (minutes === undefined) return "Any";
  if (minutes >= 120) return "2+ hrs";
  if (minutes >= 60) return `${Math.floor(minutes / 60)}h ${minutes % 60}m`;
  return `${minutes}m`;
};
