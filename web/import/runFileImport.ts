import type { PickedFile } from "../pictures";
import { importerForFile } from "./importers";
import { loadImportOptions, type ImportOptions } from "../preferences";
import type { ImportedRecipe, ImportProgress, ImportProvider, ImportResult, ImportWorkerEvent, ImportWorkerRequest } from "./importTypes";
import { writeImportedRecipe, type WrittenRecipe } from "./insertImportedRecipe";
import { yieldToIdle } from "./yieldToIdle";
import { appDatabase, beginImportRun, endImportRun, noteImportRunSaved, noteImportRunTotal, type ImportRunId } from "../data";
import { holdImportLock, importBegun } from "./importUnderWay";

const progressEveryRecipes = 3;
const recipesPerIdleYield = 5;
/**
 * Recipes written but not yet known to be committed. The page writes the next
 * ones while the database commits these, but never runs further ahead: what
 * it counts and reports is only ever what was committed.
 */
const maxUncommittedRecipes = 25;

/** What the engine needs of a worker; a real `Worker` fits. */
export interface ImportWorkerLike {
  postMessage(message: ImportWorkerRequest, transfer: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<ImportWorkerEvent>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

const createImportWorker = (): ImportWorkerLike =>
  new Worker(new URL("./import.worker.ts", import.meta.url), { type: "module" }) as ImportWorkerLike;

/** The import's note of itself in the database (see data/importRuns.ts). */
export interface ImportRunNotes {
  readonly begin: (fileName: string) => ImportRunId | undefined;
  readonly saved: (id: ImportRunId, saved: number) => void;
  readonly total: (id: ImportRunId, total: number) => void;
  readonly end: (id: ImportRunId) => void;
}

export interface FileImportDeps {
  readonly createWorker: () => ImportWorkerLike;
  /**
   * Hands the recipe to the store; nothing when it cannot be written. `alongside`
   * writes in the same batch as the recipe, once its rows are written.
   */
  readonly write: (recipe: ImportedRecipe, options: ImportOptions, alongside?: () => void) => Promise<WrittenRecipe | undefined>;
  readonly yieldToIdle: () => Promise<void>;
  readonly loadOptions: () => ImportOptions;
  /** Without it the import keeps no note. */
  readonly notes?: ImportRunNotes;
}

const appNotes: ImportRunNotes = {
  begin: (fileName) => beginImportRun(appDatabase, fileName),
  saved: (id, saved) => noteImportRunSaved(appDatabase, id, saved),
  total: (id, total) => noteImportRunTotal(appDatabase, id, total),
  end: (id) => endImportRun(appDatabase, id),
};

const defaultDeps: FileImportDeps = {
  createWorker: createImportWorker,
  write: (recipe, options, alongside) => writeImportedRecipe(recipe, options, undefined, alongside),
  yieldToIdle,
  loadOptions: loadImportOptions,
  notes: appNotes,
};

/** The result's last line when the import was stopped before its end (the program quit). */
export const stoppedLine = "The import stopped before its end, as Morvel quit.";

interface FileImportOptions {
  readonly onProgress?: (progress: ImportProgress) => void;
  readonly provider?: ImportProvider;
}

const isPageFile = (file: File | PickedFile): file is File => typeof File !== "undefined" && file instanceof File;

const failure = (message: string): ImportResult => ({ success: false, imported: 0, failed: 0, errors: [message] });

/**
 * Imports one export file: a worker reads it while the page stores what it
 * streams. A recipe counts as imported once its batch is committed, and the
 * result comes after the last commit. Never fails.
 */
export const runFileImport = async (
  file: File | PickedFile,
  { onProgress = () => {}, provider: given }: FileImportOptions = {},
  deps: FileImportDeps = defaultDeps,
): Promise<ImportResult> => {
  const provider = given ?? importerForFile(file.name);
  if (!provider) return failure(`Unsupported file type: ${file.name}`);
  const options = deps.loadOptions();

  let buffer: ArrayBuffer;
  if (isPageFile(file)) {
    try {
      buffer = await file.arrayBuffer();
    } catch (error) {
      return failure(`Failed to read file: ${error instanceof Error ? error.message : String(error)}`);
    }
  } else buffer = file.arrayBuffer;

  const { notes } = deps;
  const note = notes?.begin(file.name);
  /** Recipes whose rows were written: what the note counts once their batch is committed. */
  let noted = 0;
  const alongside = note === undefined ? undefined : () => notes!.saved(note, ++noted);
  const worker = deps.createWorker();
  let total = 0;
  let imported = 0;
  let failed = 0;
  const errors: string[] = [];
  const queue: ImportedRecipe[] = [];
  let complete = false;
  let inserting = false;
  /** Recipes handed to the store so far, whatever became of them. */
  let written = 0;
  /** Archive entries the worker could not read: failed, but never among `total`. */
  let skipped = 0;
  let finished = false;

  const done = new Promise<ImportResult>((resolve) => {
    const finish = (result: ImportResult, { keepNote = false } = {}) => {
      if (finished) return;
      finished = true;
      worker.terminate();
      ended();
      // One stopped before its end keeps its note, for the next start to tell.
      if (note !== undefined && !keepNote) notes!.end(note);
      resolve(result);
    };
    const ended = importBegun({
      progress: () => ({ fileName: file.name, saved: imported, total }),
      stop: () => finish({ success: false, imported, failed, errors: [...errors, stoppedLine] }, { keepNote: true }),
    });
    const finishComplete = () => finish({ success: failed === 0, imported, failed, errors: [...errors] });
    const finishWithError = (message: string) =>
      finish({ success: false, imported, failed: failed + 1, errors: [...errors, message] });
    const report = (currentRecipe: string) =>
      onProgress({ phase: "inserting", total, inserted: imported + failed - skipped, currentRecipe });

    const fail = (line: string) => {
      failed++;
      errors.push(line);
    };
    /** Written, in order; the database answers for them in the same order. */
    const uncommitted: Array<{ readonly title: string; readonly stored: Promise<boolean> }> = [];
    const settleOldest = async () => {
      const { title, stored } = uncommitted.shift()!;
      if (await stored) imported++;
      else fail(`Failed to import: ${title}`);
    };

    const insertLoop = async () => {
      if (inserting || queue.length === 0) return;
      inserting = true;
      let sinceYield = 0;
      while (queue.length > 0 && !finished) {
        const recipe = queue.shift()!;
        if (written % progressEveryRecipes === 0) report(recipe.title);
        written++;
        const pending = await deps.write(recipe, options, alongside);
        if (pending) uncommitted.push({ title: recipe.title, stored: pending.stored });
        else fail(`Failed to import: ${recipe.title}`);
        while (uncommitted.length > maxUncommittedRecipes) await settleOldest();
        if (++sinceYield === recipesPerIdleYield) {
          sinceYield = 0;
          await deps.yieldToIdle();
        }
        // Before the loop may end, everything written is known to be stored or not; the count moves meanwhile.
        while (queue.length === 0 && uncommitted.length > 0 && !finished) {
          await settleOldest();
          report("");
        }
      }
      report("");
      inserting = false;
      if (complete && queue.length === 0) finishComplete();
    };

    worker.onmessage = ({ data: message }) => {
      switch (message.type) {
        case "progress":
          onProgress(message.progress);
          break;
        case "batch":
          queue.push(...message.recipes);
          void insertLoop();
          break;
        case "skipped":
          skipped++;
          fail(`Failed to import: ${message.entry} (${message.reason})`);
          break;
        case "complete":
          total = message.totalRecipes;
          if (note !== undefined) notes!.total(note, total);
          complete = true;
          if (queue.length === 0 && !inserting) finishComplete();
          break;
        case "error":
          finishWithError(message.message);
          break;
      }
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      finishWithError(`Worker error: ${event.message}`);
    };
    worker.postMessage({ type: "extract_buffer", buffer, fileName: file.name, provider }, [buffer]);
  });
  if (note !== undefined) holdImportLock(note, done);
  return done;
};
