/**
 * Saves that wait for a pause in typing: an editor field is written a second
 * after its last change. Closing the sheet, hiding or leaving the page and
 * quitting the program run them at once.
 */
import { appDatabase, type AppDatabase } from "./appDatabase";

const pendingSaves = new Set<() => void>();

/** Registers a waiting save; the returned function forgets it. */
export const holdSave = (run: () => void): (() => void) => {
  pendingSaves.add(run);
  return () => pendingSaves.delete(run);
};

export const flushPendingSaves = (): void => {
  for (const run of [...pendingSaves]) run();
};

/** Whether an edit waits for its save or for the store to confirm it. */
export const hasUnsavedEdits = (db: Pick<AppDatabase, "hasUnstoredWrites"> = appDatabase): boolean =>
  pendingSaves.size > 0 || db.hasUnstoredWrites();

/**
 * Runs every waiting save and resolves once the store has stored all it was
 * sent. Keys typed just before may reach the page only while it waits for the
 * store: the saves they start run in a further round.
 */
export const saveEverything = async (db: Pick<AppDatabase, "writesStored"> = appDatabase): Promise<void> => {
  do {
    flushPendingSaves();
    await db.writesStored();
  } while (pendingSaves.size > 0);
};
