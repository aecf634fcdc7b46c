import type { DateIso, OwnerId, Row } from "../store";
import type { ImageId, IngredientId, RecipeId, RecipeTagId } from "./schema";

export interface RecipeImage {
  readonly image: string;
  readonly id: ImageId;
  readonly sortOrder: number | null;
}

export interface RecipeIngredient {
  readonly item: string;
  readonly id: IngredientId;
  /** Its place as stored (recipeLines.ts): null on rows from before places, anything from a faulty peer. */
  readonly position?: unknown;
}

export interface RecipeTag {
  readonly tag: string;
  readonly id: RecipeTagId;
  readonly position?: unknown;
}

/** One recipe row with its live pictures, ingredient lines and tags. */
export interface RecipeDetail {
  readonly id: RecipeId;
  readonly title: string;
  readonly description: string | null;
  readonly method: string;
  readonly rating: number;
  readonly url: string | null;
  readonly prepTime: string | null;
  readonly cookTime: string | null;
  readonly totalTime: string | null;
  readonly servings: string | null;
  readonly createdAt: DateIso | null;
  readonly updatedAt: DateIso | null;
  readonly isDeleted: 0 | 1 | null;
  readonly ownerId: OwnerId;
  readonly images: ReadonlyArray<RecipeImage>;
  readonly ingredients: ReadonlyArray<RecipeIngredient>;
  readonly tags: ReadonlyArray<RecipeTag>;
}

const listOf = <T>(value: unknown): ReadonlyArray<T> => (Array.isArray(value) ? (value as T[]) : []);

/** The detail query's row as screens take it; no row means the recipe is gone. */
export const toRecipeDetail = (row: Row | undefined): RecipeDetail | null => {
  if (!row) return null;
  const detail = row as unknown as RecipeDetail;
  return {
    ...detail,
    method: detail.method ?? "",
    rating: detail.rating ?? 0,
    images: listOf<RecipeImage>(row["images"]),
    ingredients: listOf<RecipeIngredient>(row["ingredients"]),
    tags: listOf<RecipeTag>(row["tags"]),
  };
};
