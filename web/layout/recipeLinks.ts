/**
 * Where the sidebar's "Add Recipe" and category entries lead. On the recipes
 * screen they change its query and keep the rest of it; elsewhere they open
 * the recipes with that one value.
 */
import type { CategoryId, RecipeId } from "../data";

interface RouteTarget {
  readonly pathname: string;
  readonly search: string;
}

const recipesPath = "/recipes";

const withQuery = (query: URLSearchParams): string => {
  const text = query.toString();
  return text ? `?${text}` : "";
};

export const openRecipeTarget = (current: RouteTarget, recipeId: RecipeId): RouteTarget => {
  const query = new URLSearchParams(current.pathname === recipesPath ? current.search : "");
  query.set("recipeId", recipeId);
  return { pathname: recipesPath, search: withQuery(query) };
};

export const isActiveCategory = (current: RouteTarget, categoryId: CategoryId): boolean =>
  new URLSearchParams(current.search).get("category") === categoryId;

/** On the recipes screen choosing the active category again removes the filter. */
export const chooseCategoryTarget = (current: RouteTarget, categoryId: CategoryId): RouteTarget => {
  if (current.pathname !== recipesPath) return { pathname: recipesPath, search: withQuery(new URLSearchParams({ category: categoryId })) };
  const query = new URLSearchParams(current.search);
  if (query.get("category") === categoryId) query.delete("category");
  else query.set("category", categoryId);
  return { pathname: recipesPath, search: withQuery(query) };
};
