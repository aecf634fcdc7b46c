/**
 * A file import's note of itself, kept while it runs: which file, how many of
 * its recipes are stored and how many it holds (0 until the whole file was
 * read). The count goes in the same batch as each recipe, and the store
 * commits batches in order, so the note stored at any moment counts exactly
 * the recipes stored. An import that ends removes its note; one still there
 * at a start was cut short (a quit during it, a crash, a kill).
 */
import type { AppDatabase } from "./appDatabase";
import type { ImportRunId } from "./schema";

type Writer = Pick<AppDatabase, "insert" | "update">;

export interface ImportRunNote {
  readonly id: ImportRunId;
  readonly fileName: string;
  readonly saved: number;
  readonly total: number;
}

/** Notes an import of `fileName` begun; nothing when the name cannot be stored. */
export const beginImportRun = (db: Writer, fileName: string): ImportRunId | undefined => {
  const inserted = db.insert("_importRuns", { fileName: fileName.slice(0, 1000) || "?", saved: 0, total: 0 });
  return inserted.ok ? (inserted.value.id as ImportRunId) : undefined;
};

/** Call in the task that writes the recipe that makes `saved`. */
export const noteImportRunSaved = (db: Writer, id: ImportRunId, saved: number): void => {
  db.update("_importRuns", { id, saved });
};

export const noteImportRunTotal = (db: Writer, id: ImportRunId, total: number): void => {
  db.update("_importRuns", { id, total });
};

/** The import ended: its note goes. */
export const endImportRun = (db: Writer, id: ImportRunId): void => {
  db.update("_importRuns", { id, isDeleted: 1 });
};

/** The notes in the database: imports under way in another page, or cut short. */
export const importRunNotes = async (db: Pick<AppDatabase, "createQuery" | "loadQuery">): Promise<ImportRunNote[]> => {
  const rows = await db.loadQuery(
    db.createQuery((q) => q.selectFrom("_importRuns").select(["id", "fileName", "saved", "total"]).orderBy("createdAt")),
  );
  return rows.map((row) => ({
    id: row["id"] as ImportRunId,
    fileName: String(row["fileName"]),
    saved: Number(row["saved"] ?? 0),
    total: Number(row["total"] ?? 0),
  }));
};
