/** The recipe picker's filter over the in-memory summaries. */
import type { RecipeId, RecipeSummary } from "../../data";
import { parseDurationMinutes } from "../../recipeParts";

export type QuickFilter = "high-rated" | "quick-meals";

export interface PickerCriteria {
  /** The debounced search text, as typed (not trimmed). */
  readonly text: string;
  readonly tags: ReadonlyArray<string>;
  readonly quickFilters: ReadonlySet<QuickFilter>;
}

export const pickerRowLimit = 50;
const highRating = 8;
const quickMealMinutes = 30;

// The searched fields of a summary in lower case, one per line: a typed text holds no line
// break, so a match never spans two fields. Summaries are replaced, never changed, when
// their recipe changes, so the text made for one stays right for as long as it lives.
const searchedTexts = new WeakMap<RecipeSummary, string>();

const searchedText = (summary: RecipeSummary): string => {
  let text = searchedTexts.get(summary);
  if (text === undefined) {
    text = [summary.title, ...summary.tags, ...summary.ingredients].join("\n").toLowerCase();
    searchedTexts.set(summary, text);
  }
  return text;
};

const matchesText = (summary: RecipeSummary, needle: string): boolean =>
  needle.includes("\n")
    ? [summary.title, ...summary.tags, ...summary.ingredients].some((field) => field.toLowerCase().includes(needle))
    : searchedText(summary).includes(needle);

/** Total time first, cook time when that reads as nothing; no time at all counts as quick. */
const isQuick = (summary: RecipeSummary): boolean => {
  const minutes = parseDurationMinutes(summary.totalTime) ?? parseDurationMinutes(summary.cookTime);
  return minutes === undefined || minutes <= quickMealMinutes;
};

/** A predicate for every active condition; a recipe without a summary fails any condition but passes none. */
const pickerMatcher = ({ text, tags, quickFilters }: PickerCriteria) => {
  const needle = text.trim() === "" ? null : text.toLowerCase();
  const wanted = new Set(tags.map((tag) => tag.toLowerCase()));
  const highRated = quickFilters.has("high-rated");
  const quick = quickFilters.has("quick-meals");
  const anyActive = needle !== null || wanted.size > 0 || highRated || quick;
  return (summary: RecipeSummary | undefined): boolean => {
    if (!summary) return !anyActive;
    if (needle !== null && !matchesText(summary, needle)) return false;
    if (wanted.size > 0 && !summary.tags.some((tag) => wanted.has(tag.toLowerCase()))) return false;
    if (highRated && summary.rating < highRating) return false;
    if (quick && !isQuick(summary)) return false;
    return true;
  };
};

export const filterPickerRecipeIds = (
  ids: ReadonlyArray<RecipeId>,
  summaryOf: (id: RecipeId) => RecipeSummary | undefined,
  criteria: PickerCriteria,
): RecipeId[] => {
  const matches = pickerMatcher(criteria);
  return ids.filter((id) => matches(summaryOf(id)));
};

export const hasActiveCriteria = ({ text, tags, quickFilters }: PickerCriteria): boolean =>
  text !== "" || tags.length > 0 || quickFilters.size > 0;
