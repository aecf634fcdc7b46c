import type { RecipeSummary } from "../../data";
import { firstTimeMinutes, parseTimeMinutes } from "./parseTimeMinutes";
import { recipeSearchText } from "./recipeSearchText";

/** What a smart magazine stores; it always shows the recipes that match now. */
export interface SmartCriteria {
  readonly query?: string;
  readonly tags?: ReadonlyArray<string>;
  readonly minRating?: number;
  /** Such as '30 mins'. */
  readonly maxTotalTime?: string;
}

export const maxTimeOptions = [
  { value: "any", label: "Any time" },
  { value: "15", label: "15 minutes or less" },
  { value: "30", label: "30 minutes or less" },
  { value: "45", label: "45 minutes or less" },
  { value: "60", label: "1 hour or less" },
  { value: "90", label: "1.5 hours or less" },
  { value: "120", label: "2 hours or less" },
] as const;

/** The stored form: only the keys that say something, in a fixed order. */
export const smartCriteriaJson = (criteria: SmartCriteria): string => {
  const query = criteria.query?.trim();
  return JSON.stringify({
    ...(query ? { query } : {}),
    ...(criteria.tags?.length ? { tags: criteria.tags } : {}),
    ...(criteria.minRating ? { minRating: criteria.minRating } : {}),
    ...(criteria.maxTotalTime ? { maxTotalTime: criteria.maxTotalTime } : {}),
  });
};

/** Unreadable stored criteria, or keys of the wrong kind, narrow nothing. */
export const parseSmartCriteria = (text: string | null | undefined): SmartCriteria | undefined => {
  if (!text) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (!value || typeof value !== "object" || Array.isArray(value)) return undefined;
  const { query, tags, minRating, maxTotalTime } = value as Record<string, unknown>;
  return {
    ...(typeof query === "string" ? { query } : {}),
    ...(Array.isArray(tags) ? { tags: tags.filter((tag): tag is string => typeof tag === "string") } : {}),
    ...(typeof minRating === "number" && Number.isFinite(minRating) ? { minRating } : {}),
    ...(typeof maxTotalTime === "string" ? { maxTotalTime } : {}),
  };
};

export const matchesSmartCriteria = (recipe: RecipeSummary, criteria: SmartCriteria): boolean => {
  const query = criteria.query?.trim().toLowerCase();
  if (query && !recipeSearchText(recipe).includes(query)) return false;
  if (criteria.tags?.length) {
    const wanted = new Set(criteria.tags.map((tag) => tag.toLowerCase()));
    if (!recipe.tags.some((tag) => wanted.has(tag.toLowerCase()))) return false;
  }
  if (criteria.minRating && criteria.minRating > 0 && recipe.rating < criteria.minRating) return false;
  const limit = parseTimeMinutes(criteria.maxTotalTime);
  if (limit !== null) {
    const minutes = firstTimeMinutes(recipe.totalTime, recipe.cookTime);
    if (minutes !== null && minutes > limit) return false;
  }
  return true;
};
