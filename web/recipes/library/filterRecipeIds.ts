import type { RecipeSummary } from "../../data";
import type { RecipeFilters } from "./recipeFilters";
import { recipeMinutes } from "./sortOptions";

/** The ids whose recipes pass the filters, in their given order; an id without a summary passes. */
export const filterRecipeIds = <Id>(
  ids: ReadonlyArray<Id>,
  filters: RecipeFilters,
  summaryOf: (id: Id) => RecipeSummary | undefined,
): Id[] => {
  const { minRating, maxCookTime } = filters;
  const ingredient = filters.ingredientSearch?.toLowerCase();
  return ids.filter((id) => {
    const summary = summaryOf(id);
    if (!summary) return true;
    if (minRating !== undefined && summary.rating < minRating) return false;
    if (maxCookTime !== undefined) {
      const minutes = recipeMinutes(summary);
      if (minutes !== undefined && minutes > maxCookTime) return false;
    }
    if (ingredient !== undefined && !summary.ingredients.some((line) => line.toLowerCase().includes(ingredient))) return false;
    return true;
  });
};

/** Keeps only the category's recipes, unless no recipe is linked to it. */
export const narrowToCategory = <Id>(ids: ReadonlyArray<Id>, linked: ReadonlyArray<Id>): ReadonlyArray<Id> => {
  if (linked.length === 0) return ids;
  const inCategory = new Set(linked);
  return ids.filter((id) => inCategory.has(id));
};
