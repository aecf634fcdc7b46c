import type { RecipeSummary } from "../../data";
import { parseDurationMinutes } from "../../recipeParts";

export type SortField = "alphabetical" | "rating" | "recent" | "cook-time";
export type SortDirection = "asc" | "desc";

export const sortOptions: ReadonlyArray<{ readonly value: SortField; readonly label: string; readonly defaultDir: SortDirection }> = [
  { value: "alphabetical", label: "Alphabetical", defaultDir: "asc" },
  { value: "rating", label: "Rating", defaultDir: "desc" },
  { value: "recent", label: "Recently Added", defaultDir: "desc" },
  { value: "cook-time", label: "Cook Time", defaultDir: "asc" },
];

/** The total time, else the cook time, in minutes. */
export const recipeMinutes = (summary: RecipeSummary): number | undefined =>
  parseDurationMinutes(summary.totalTime) ?? parseDurationMinutes(summary.cookTime);

const compareNumbers = (a: number, b: number) => (a < b ? -1 : a > b ? 1 : 0);
const compareTexts = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

// Keys are read once per recipe, not once per comparison: a library of
// 10,000 recipes takes some 130,000 comparisons to sort.
const sortKeys: Record<SortField, (summary: RecipeSummary) => string | number> = {
  alphabetical: (summary) => summary.title,
  rating: (summary) => summary.rating,
  recent: (summary) => summary.createdAt ?? "",
  "cook-time": (summary) => recipeMinutes(summary) ?? Number.POSITIVE_INFINITY,
};

const compareKeys: Record<SortField, (a: never, b: never) => number> = {
  alphabetical: (a: string, b: string) => a.localeCompare(b),
  rating: compareNumbers,
  recent: compareTexts,
  "cook-time": (a: number, b: number) => (a === b ? 0 : compareNumbers(a, b)),
};

/** A sorted copy; ties, and recipes without a summary, keep their given order. */
export const sortRecipeIds = <Id>(
  ids: ReadonlyArray<Id>,
  field: SortField,
  direction: SortDirection,
  summaryOf: (id: Id) => RecipeSummary | undefined,
): Id[] => {
  const keyOf = sortKeys[field];
  const compare = compareKeys[field] as (a: string | number, b: string | number) => number;
  const sign = direction === "desc" ? -1 : 1;
  const keyed = ids.map((id) => {
    const summary = summaryOf(id);
    return { id, key: summary ? keyOf(summary) : undefined };
  });
  keyed.sort((a, b) => (a.key === undefined || b.key === undefined ? 0 : sign * compare(a.key, b.key)));
  return keyed.map((entry) => entry.id);
};
