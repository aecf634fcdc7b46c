import type { RecipeId, RecipeSummary } from "../../data";
import { filterRecipeIds, narrowToCategory } from "./filterRecipeIds";
import type { RecipeFilters } from "./recipeFilters";
import { sortRecipeIds, type SortDirection, type SortField } from "./sortOptions";

export interface LibraryView {
  /** Every live recipe, in title order. */
  readonly allIds: ReadonlyArray<RecipeId>;
  /** The last search answer; the list starts from it while `searching`. */
  readonly searchResult: ReadonlyArray<RecipeId>;
  /** Whether the search text is not empty or tags are selected (`isSearching`). */
  readonly searching: boolean;
  readonly filters: RecipeFilters;
  /** The recipes linked to the chosen category; empty when none is chosen or none is linked. */
  readonly categoryIds: ReadonlyArray<RecipeId>;
  readonly sortField: SortField;
  readonly sortDirection: SortDirection;
}

export const isSearching = (textSearch: string, filters: RecipeFilters): boolean =>
  textSearch !== "" || (filters.selectedTags?.length ?? 0) > 0;

type Arrangement = Pick<LibraryView, "filters" | "categoryIds" | "sortField" | "sortDirection">;

/** A list of ids narrowed to the category, filtered and sorted. */
export const arrangeRecipeIds = (
  ids: ReadonlyArray<RecipeId>,
  { filters, categoryIds, sortField, sortDirection }: Arrangement,
  summaryOf: (id: RecipeId) => RecipeSummary | undefined,
): RecipeId[] => {
  const inCategory = narrowToCategory(ids, categoryIds);
  const filtered = filterRecipeIds(inCategory, filters, summaryOf);
  return sortRecipeIds(filtered, sortField, sortDirection, summaryOf);
};

/** The ids the screen shows: searched, narrowed to the category, filtered and sorted. */
export const libraryRecipeIds = (
  view: LibraryView,
  summaryOf: (id: RecipeId) => RecipeSummary | undefined,
): RecipeId[] => arrangeRecipeIds(view.searching ? view.searchResult : view.allIds, view, summaryOf);
