/** What the smart-magazine dialog makes of its entries. */
import type { RecipeSummary } from "../../data";
import { firstTimeMinutes, type SmartCriteria } from "../collections";

export interface SmartMagazineEntries {
  readonly name: string;
  readonly searchText: string;
  readonly tags: ReadonlyArray<string>;
  /** 0 for none. */
  readonly minRating: number;
  /** A `maxTimeOptions` value. */
  readonly maxTime: string;
}

export const emptyEntries: SmartMagazineEntries = { name: "", searchText: "", tags: [], minRating: 0, maxTime: "any" };

/** The criteria the entries set, or null when they set none. */
export const criteriaFromEntries = ({ searchText, tags, minRating, maxTime }: SmartMagazineEntries): SmartCriteria | null => {
  const query = searchText.trim();
  const criteria: SmartCriteria = {
    ...(query ? { query } : {}),
    ...(tags.length > 0 ? { tags } : {}),
    ...(minRating > 0 ? { minRating } : {}),
    ...(maxTime !== "any" ? { maxTotalTime: `${maxTime} mins` } : {}),
  };
  return Object.keys(criteria).length > 0 ? criteria : null;
};

/** The preview keeps recipes whose time is unreadable or within the chosen minutes. */
export const withinMaxTime = (recipes: ReadonlyArray<RecipeSummary>, maxTime: string): ReadonlyArray<RecipeSummary> => {
  if (maxTime === "any") return recipes;
  const limit = Number(maxTime);
  return recipes.filter((recipe) => {
    const minutes = firstTimeMinutes(recipe.totalTime, recipe.cookTime);
    return minutes === null || minutes <= limit;
  });
};
