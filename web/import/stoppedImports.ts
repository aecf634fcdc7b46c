/**
 * Imports cut short: a quit during one, a crash or a kill leaves its note in
 * the database, and the next start tells the cook which file stopped and how
 * many of its recipes it stored, once, then forgets it.
 */
import { appDatabase, endImportRun, importRunNotes, type AppDatabase, type ImportRunNote } from "../data";
import { importLockName } from "./importUnderWay";

export interface StoppedImportText {
  readonly title: string;
  readonly description: string;
}

export const stoppedImportText = ({ fileName, saved, total }: Pick<ImportRunNote, "fileName" | "saved" | "total">): StoppedImportText => {
  const title = `The import of \u201c${fileName}\u201d stopped`;
  if (saved === 0) return { title, description: "None of its recipes were saved." };
  if (total > 0 && saved >= total) return { title, description: `All ${total} of its recipes were saved.` };
  const count = total > 0 ? `${saved} of its ${total} recipes` : `${saved} of its recipes`;
  const again = saved === 1 ? "that one" : `those ${saved}`;
  return {
    title,
    description: `${count} ${saved === 1 ? "was" : "were"} saved. Importing the file again adds ${again} a second time.`,
  };
};

/** Lock names held now: an import whose lock is held still runs in another page. */
const heldLocks = async (): Promise<ReadonlySet<string>> => {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  if (!locks) return new Set();
  try {
    const { held = [] } = await locks.query();
    return new Set(held.flatMap((lock) => (lock.name ? [lock.name] : [])));
  } catch {
    return new Set();
  }
};

/** The imports cut short, each given once: their notes go as they are taken. */
export const takeStoppedImports = async (
  db: Pick<AppDatabase, "createQuery" | "loadQuery" | "insert" | "update"> = appDatabase,
  locksHeld: () => Promise<ReadonlySet<string>> = heldLocks,
): Promise<ImportRunNote[]> => {
  const notes = await importRunNotes(db);
  if (notes.length === 0) return [];
  const held = await locksHeld();
  const stopped = notes.filter((note) => !held.has(importLockName(note.id)));
  for (const note of stopped) endImportRun(db, note.id);
  return stopped;
};
