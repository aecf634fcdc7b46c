/**
 * The file import under way in this page, for what quitting or leaving asks:
 * how far it got, and a way to stop it where it is (what it stored stays, and
 * its note tells the next start).
 */
export interface ImportUnderWay {
  readonly fileName: string;
  /** Recipes stored so far. */
  readonly saved: number;
  /** Recipes the file holds; 0 while it is still being read. */
  readonly total: number;
}

interface RunningImport {
  readonly progress: () => ImportUnderWay;
  readonly stop: () => void;
}

const running = new Set<RunningImport>();

/** Registers an import begun; the returned function says it ended. */
export const importBegun = (run: RunningImport): (() => void) => {
  running.add(run);
  return () => running.delete(run);
};

export const importUnderWay = (): ImportUnderWay | null => {
  const [first] = running;
  return first ? first.progress() : null;
};

/** Stops every import under way where it is. */
export const stopImportsUnderWay = (): void => {
  for (const run of [...running]) run.stop();
};

/** Names the lock an import holds while it runs, so another page can tell it from one cut short. */
export const importLockName = (noteId: string): string => `morvel-import-${noteId}`;

/** Holds the import's lock until `ended` settles, where the page has locks. */
export const holdImportLock = (noteId: string, ended: Promise<unknown>): void => {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  void locks?.request(importLockName(noteId), () => ended.catch(() => {}));
};
