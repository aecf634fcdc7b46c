/**
 * Rows written under an owner that is no longer the application's: a page
 * that lived on after its data was replaced (a pairing or a fresh start whose
 * reload the desktop window once dropped) kept writing for the owner it had
 * started with. Such rows showed, but no device ever received them. They are
 * carried over to the application's owner, so they sync from now on; the old
 * copy is marked deleted, still under its old owner, which nothing syncs.
 * The application keeps its data under its one owner, so a row of any other
 * owner is stray.
 */
import { sql } from "kysely";
import type { SerializedQuery } from "../store";
import type { AppDatabase } from "./appDatabase";
import { databaseSchema } from "./schema";

type Row = Readonly<Record<string, unknown>>;

const systemColumns = new Set(["createdAt", "updatedAt", "isDeleted", "ownerId"]);

/** What an update needs to write the row again: its id and every column that holds a value. */
export const carriedValues = (row: Row): Record<string, unknown> =>
  Object.fromEntries(Object.entries(row).filter(([column, value]) => !systemColumns.has(column) && value !== null));

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

type RowsOf = { selectFrom: (name: string) => { selectAll: () => { where: (condition: unknown) => { where: (...args: unknown[]) => never } } } };

/**
 * The live rows of `table` under any owner but `ownerId`. Rows are keyed by
 * owner first, so the two ranges around it are read through the key: an
 * unequal test reads every row, in the desktop window every picture.
 */
export const strayRowsQuery = (db: Pick<AppDatabase, "createQuery">, table: string, ownerId: string): SerializedQuery =>
  db.createQuery((q) =>
    // The owner column is the store's own, so the typed builder does not name it.
    (q as unknown as RowsOf)
      .selectFrom(table)
      .selectAll()
      .where(sql<boolean>`(${sql.ref("ownerId")} < ${ownerId} or ${sql.ref("ownerId")} > ${ownerId})`)
      .where("isDeleted", "is not", 1),
  );

/** Carries stray rows over; gives how many were carried and how many the store refused (left as they were). */
export const carryOverStrayRows = async (db: AppDatabase): Promise<{ carried: number; refused: number }> => {
  const owner = await db.appOwner;
  let carried = 0;
  let refused = 0;
  for (const table of Object.keys(databaseSchema)) {
    // Nobody waits for it: what the cook asks for meanwhile goes first.
    const rows = (await db.loadQuery(strayRowsQuery(db, table, owner.id), { background: true })) as ReadonlyArray<Row>;
    for (const row of rows) {
      const write = db.update as (table: string, values: unknown, options?: { ownerId?: unknown }) => { ok: boolean };
      // One row a task: a row the store refuses is dropped alone, the others still carry.
      if (write(table, carriedValues(row)).ok) {
        write(table, { id: row["id"], isDeleted: 1 }, { ownerId: row["ownerId"] });
        carried++;
      } else {
        refused++;
      }
      await nextTask();
    }
  }
  return { carried, refused };
};
