/**
 * Whether written recipes were committed. A write returns its id at once, but
 * the rows reach the database only when the worker commits their batch, and
 * a refused batch is only ever reported as a store error. Work that tells the
 * user "stored" (an import's count, its "complete") asks here first.
 */
import type { AppDatabase } from "./appDatabase";
import type { RecipeId } from "./schema";

type Reader = Pick<AppDatabase, "createQuery" | "loadQuery">;

/**
 * Which of `ids` the database holds. Call it after writing them: the question
 * reaches the worker after the writes (it handles a page's messages in
 * order), so the answer comes once their batches were committed or refused.
 */
export const storedRecipeIds = async (db: Reader, ids: ReadonlyArray<RecipeId>): Promise<ReadonlySet<RecipeId>> => {
  if (ids.length === 0) return new Set();
  // Writes made in this task go out in a microtask queued before this one;
  // asking after it puts the question behind them.
  await Promise.resolve();
  const rows = await db.loadQuery(
    db.createQuery((q) => q.selectFrom("recipes").select("id").where("id", "in", [...ids])),
  );
  return new Set(rows.map((row) => row["id"] as RecipeId));
};
