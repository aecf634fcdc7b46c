/**
 * Ingredient lines and tags come back in the order they were written.
 *
 * Every reader orders them by `createdAt`, then `position`, then `id`. A row's
 * `createdAt` is the millisecond of its change's clock stamp, which the rows
 * of one write (a recipe's 20 lines, say) share; `position` puts them in the
 * order written. Writers that add to a recipe continue after the highest
 * position they know of, so a line added on a device whose clock stamps the
 * same millisecond as the recipe's older lines still lands after them. Rows
 * stored before `position` existed have none and keep their creation order;
 * a null sorts before any number within one millisecond.
 */
import { RequiredText } from "../store";
import type { AppDatabase } from "./appDatabase";
import type { RecipeId } from "./schema";

type RowWriter = Pick<AppDatabase, "insert">;

interface Positioned {
  readonly position?: number | null;
}

/** The position after every row given; 0 when none has one. */
export const nextPosition = (rows: ReadonlyArray<Positioned>): number =>
  rows.reduce((next, row) => (typeof row.position === "number" && row.position >= next ? row.position + 1 : next), 0);

/**
 * Inserts the valid lines in the order given, from position `from`; invalid
 * ones are skipped. Call it from synchronous code together with the recipe's
 * other rows, so they are stored in one transaction.
 */
export const insertIngredientLines = (db: RowWriter, recipeId: RecipeId, items: Iterable<string>, from = 0): void => {
  let position = from;
  for (const item of items) if (RequiredText.is(item)) db.insert("ingredients", { recipeId, item, position: position++ });
};

/** As `insertIngredientLines`, for tags. */
export const insertRecipeTags = (db: RowWriter, recipeId: RecipeId, tags: Iterable<string>, from = 0): void => {
  let position = from;
  for (const tag of tags) if (RequiredText.is(tag)) db.insert("recipeTags", { recipeId, tag, position: position++ });
};
