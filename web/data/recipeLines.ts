/**
 * A recipe's ingredient lines and tags come back in the order the cook left
 * them, on every device.
 *
 * Each row's `position` is its place in the list. A writer writes the place
 * of every row it shows: the editor, on each save, sets each kept line's row
 * to its index (an edited line is a new row at the old line's index, a moved
 * row gets its new index); a new tag goes after the tags shown, which get
 * their indexes too. So whatever positions were stored before (none, or a
 * peer's odd ones) are put right by the next write.
 *
 * Readers order by that place, then by creation and id, so rows of two
 * devices that took one place at once both show, in the same order
 * everywhere. A position that is not a safe integer from 0 on (a peer may
 * send a fraction, a negative number, 2^60, Infinity or a text) counts as
 * none. Rows without one keep the creation order they always had: those
 * older than every placed row (stored before positions existed) come first,
 * and later ones (added by a device that writes no position) last, where
 * that device shows them too.
 */
import { sql, type RawBuilder } from "kysely";
import { RequiredText } from "../store";
import type { AppDatabase } from "./appDatabase";
import type { RecipeId } from "./schema";

type RowWriter = Pick<AppDatabase, "insert">;

export interface Placed {
  readonly id: string;
  readonly position?: unknown;
}

/** The rows, in the order given, whose stored position is not their index, with that index. */
export const misplacedRows = (rows: ReadonlyArray<Placed>): Array<{ readonly id: string; readonly position: number }> =>
  rows.flatMap((row, index) => (row.position === index ? [] : [{ id: row.id, position: index }]));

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

type LineTable = "ingredients" | "recipeTags";

/** The row's position when it is a safe integer from 0 on, else null. */
const placeOf = (table: LineTable): RawBuilder<number | null> => {
  const position = sql.ref(`${table}.position`);
  return sql<number | null>`(case when typeof(${position}) in ('integer', 'real')
    and ${position} between 0 and 9007199254740991
    and ${position} = cast(${position} as integer) then ${position} end)`;
};

/**
 * The order of a recipe's lines or tags, as ORDER BY terms of a query that
 * selects one recipe's live rows of `table` (the window sees just those).
 * Unplaced rows created up to the first placed one's creation go first, the
 * other unplaced ones last.
 */
export const lineOrder = (table: LineTable): ReadonlyArray<RawBuilder<unknown>> => {
  const createdAt = sql.ref(`${table}.createdAt`);
  const place = placeOf(table);
  return [
    sql`(case when ${place} is not null then 1
      when ${createdAt} <= min(case when ${place} is not null then ${createdAt} end) over () then 0
      else 2 end)`,
    place,
    createdAt,
    sql.ref(`${table}.id`),
  ];
};
