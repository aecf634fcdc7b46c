import type { DateIso } from "../store";
import type { ImageId, RecipeId } from "./schema";

export interface RecipeSummary {
  readonly id: RecipeId;
  readonly title: string;
  readonly rating: number;
  readonly prepTime?: string;
  readonly cookTime?: string;
  readonly totalTime?: string;
  readonly createdAt?: DateIso;
  readonly tags: ReadonlyArray<string>;
  readonly ingredients: ReadonlyArray<string>;
  /** The live pictures, first shown first; their data is read with `usePictures`. */
  readonly pictureIds: ReadonlyArray<ImageId>;
  readonly method?: string;
}

/** One row of the search feed: a recipe with its live lines, tags and picture ids. */
export interface RecipeFeedRow {
  readonly id: string;
  readonly title: string;
  readonly method?: string | null;
  readonly url?: string | null;
  readonly rating?: number | null;
  readonly prepTime?: string | null;
  readonly cookTime?: string | null;
  readonly totalTime?: string | null;
  readonly createdAt?: string | null;
  readonly ingredients?: ReadonlyArray<{ readonly item: string | null }> | string | null;
  readonly tags?: ReadonlyArray<{ readonly tag: string | null }> | string | null;
  readonly pictures?: ReadonlyArray<{ readonly id: string | null }> | string | null;
}

const listOf = <T>(value: ReadonlyArray<T> | string | null | undefined): ReadonlyArray<T> => {
  if (value == null) return [];
  if (typeof value === "string") {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? (parsed as T[]) : [];
  }
  return value;
};

const texts = <K extends string>(
  value: ReadonlyArray<Partial<Record<K, string | null>>> | string | null | undefined,
  key: K,
): string[] =>
  listOf(value)
    .map((entry) => entry[key])
    .filter((text): text is string => typeof text === "string");

const present = <K extends string>(key: K, value: string | null | undefined): { [P in K]?: string } =>
  (value == null ? {} : { [key]: value }) as { [P in K]?: string };

/** The row's lists as texts, the way the index and the summaries both take them. */
export const feedRowLists = (row: RecipeFeedRow) => ({
  tags: texts(row.tags, "tag"),
  ingredients: texts(row.ingredients, "item"),
  pictureIds: texts(row.pictures, "id") as ImageId[],
});

export const toRecipeSummary = (row: RecipeFeedRow): RecipeSummary => ({
  id: row.id as RecipeId,
  title: row.title,
  rating: row.rating ?? 0,
  ...present("prepTime", row.prepTime),
  ...present("cookTime", row.cookTime),
  ...present("totalTime", row.totalTime),
  ...(row.createdAt == null ? {} : { createdAt: row.createdAt as DateIso }),
  ...feedRowLists(row),
  ...present("method", row.method),
});

const sameTexts = (a: ReadonlyArray<string>, b: ReadonlyArray<string>) => a.length === b.length && a.every((text, i) => text === b[i]);

/** Whether two summaries show the same. */
export const sameRecipeSummary = (a: RecipeSummary, b: RecipeSummary): boolean =>
  a.id === b.id &&
  a.title === b.title &&
  a.rating === b.rating &&
  a.prepTime === b.prepTime &&
  a.cookTime === b.cookTime &&
  a.totalTime === b.totalTime &&
  a.createdAt === b.createdAt &&
  a.method === b.method &&
  sameTexts(a.tags, b.tags) &&
  sameTexts(a.ingredients, b.ingredients) &&
  sameTexts(a.pictureIds, b.pictureIds);
