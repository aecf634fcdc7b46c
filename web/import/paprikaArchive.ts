import { unzipSync } from "fflate";
import {
  entryTooLarge,
  ImportLimitError,
  maxArchiveBytes,
  maxArchiveEntries,
  maxEntryBytes,
  tooManyEntries,
  UnpackBudget,
} from "./archiveLimits";
import { gunzipToText, gzipDeclaredSize } from "./gunzip";
import type { ImportedRecipe, ImportWorkerRequest, PostImportEvent } from "./importTypes";
import { mapPaprikaRecipe } from "./paprikaRecipe";

const importBatchSize = 25;

interface ArchiveEntry {
  readonly index: number;
  readonly name: string;
  readonly originalSize: number;
}

/** The archive's entries in central-directory order, without unpacking any. */
const listEntries = (bytes: Uint8Array): ArchiveEntry[] => {
  const entries: ArchiveEntry[] = [];
  unzipSync(bytes, {
    filter: ({ name, originalSize }) => {
      if (entries.length >= maxArchiveEntries) throw tooManyEntries();
      entries.push({ index: entries.length, name, originalSize });
      return false;
    },
  });
  return entries;
};

/** Unpacks the given entries; the reader walks the whole directory per call, so entries go in groups. */
const unpackEntries = (bytes: Uint8Array, wanted: readonly ArchiveEntry[]): Map<number, Uint8Array> => {
  const byIndex = new Set(wanted.map((entry) => entry.index));
  let index = 0;
  const files = unzipSync(bytes, { filter: () => byIndex.has(index++) });
  return new Map(wanted.flatMap((entry) => (files[entry.name] ? [[entry.index, files[entry.name]!] as const] : [])));
};

const groupBytes = 32 * 1024 * 1024;
const groupEntries = 200;

/** Consecutive entries in groups small in count and bytes, with no name twice in a group. */
const groups = (entries: readonly ArchiveEntry[]): ArchiveEntry[][] => {
  const result: ArchiveEntry[][] = [];
  let group: ArchiveEntry[] = [];
  let bytes = 0;
  let names = new Set<string>();
  for (const entry of entries) {
    if (group.length > 0 && (group.length >= groupEntries || bytes + entry.originalSize > groupBytes || names.has(entry.name))) {
      result.push(group);
      group = [];
      bytes = 0;
      names = new Set();
    }
    group.push(entry);
    bytes += entry.originalSize;
    names.add(entry.name);
  }
  if (group.length > 0) result.push(group);
  return result;
};

/** One group's bytes; when one entry breaks the group, each is unpacked on its own. */
const unpackGroup = (bytes: Uint8Array, group: readonly ArchiveEntry[]): Map<number, Uint8Array> => {
  try {
    return unpackEntries(bytes, group);
  } catch {
    const files = new Map<number, Uint8Array>();
    for (const entry of group) {
      try {
        for (const [index, data] of unpackEntries(bytes, [entry])) files.set(index, data);
      } catch {
        // An unreadable entry is skipped like any other bad recipe.
      }
    }
    return files;
  }
};

/** One entry's recipe; throws what makes it unreadable, or an `ImportLimitError` past the archive's budget. */
const readEntry = (entry: ArchiveEntry, data: Uint8Array | undefined, budget: UnpackBudget): ImportedRecipe => {
  if (entry.originalSize > maxEntryBytes) throw entryTooLarge();
  if (!data) throw new Error("not a readable archive entry");
  // The trailer's claim is charged up front; a claim past the cap is no size at all (a stream
  // cut short ends in arbitrary bytes), so what such an entry really unpacks is charged instead.
  const declared = gzipDeclaredSize(data);
  const claimed = declared <= maxEntryBytes ? declared : 0;
  budget.spend(claimed);
  let unpacked = 0;
  const charge = (bytes: number) => {
    const beyond = Math.min(bytes, unpacked + bytes - claimed);
    unpacked += bytes;
    if (beyond > 0) budget.spend(beyond);
  };
  return mapPaprikaRecipe(JSON.parse(gunzipToText(data, charge)));
};

const reasonOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/**
 * Reads a `.paprikarecipes` archive, posting progress and batches. An entry
 * that cannot be read (or would unpack past the cap of one entry) is skipped
 * and reported; only the caps of the whole archive end the import.
 */
const extractPaprikaArchive = (bytes: Uint8Array, post: PostImportEvent): ImportedRecipe[] => {
  const kept = listEntries(bytes).filter((entry) => entry.name.endsWith(".paprikarecipe"));
  const budget = new UnpackBudget(maxArchiveBytes(bytes.length));
  for (const entry of kept) if (entry.originalSize <= maxEntryBytes) budget.spend(entry.originalSize);

  const total = kept.length;
  post({ type: "progress", progress: { phase: "extracting", total, extracted: 0 } });
  const recipes: ImportedRecipe[] = [];
  let batch: ImportedRecipe[] = [];
  let position = 0;
  for (const group of groups(kept)) {
    const files = unpackGroup(bytes, group.filter((entry) => entry.originalSize <= maxEntryBytes));
    for (const entry of group) {
      position++;
      let recipe: ImportedRecipe;
      try {
        recipe = readEntry(entry, files.get(entry.index), budget);
      } catch (error) {
        if (error instanceof ImportLimitError) throw error;
        post({ type: "skipped", entry: entry.name, reason: reasonOf(error) });
        continue;
      }
      recipes.push(recipe);
      batch.push(recipe);
      if (batch.length === importBatchSize) {
        post({ type: "batch", recipes: batch });
        batch = [];
      }
      post({ type: "progress", progress: { phase: "extracting", total, extracted: position, currentFile: entry.name } });
    }
  }
  if (batch.length > 0) post({ type: "batch", recipes: batch });
  return recipes;
};

/** Reads a single `.paprikarecipe` file. */
const extractPaprikaFile = (bytes: Uint8Array, post: PostImportEvent): ImportedRecipe[] => {
  post({ type: "progress", progress: { phase: "extracting", total: 1, extracted: 0 } });
  let recipe: ImportedRecipe;
  try {
    recipe = mapPaprikaRecipe(JSON.parse(gunzipToText(bytes)));
  } catch (error) {
    const failure = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    throw new Error(`Failed to extract recipe: ${failure}`, { cause: error });
  }
  post({ type: "batch", recipes: [recipe] });
  post({ type: "progress", progress: { phase: "extracting", total: 1, extracted: 1 } });
  return [recipe];
};

/** Handles the worker's one request; every failure becomes an "error" event. */
export const handleImportRequest = (
  request: Pick<ImportWorkerRequest, "buffer" | "fileName" | "provider">,
  post: PostImportEvent,
): void => {
  try {
    if (request.provider !== "paprika") throw new Error(`Unsupported provider: ${request.provider}`);
    const name = request.fileName.toLowerCase();
    const bytes = new Uint8Array(request.buffer);
    let recipes: ImportedRecipe[];
    if (name.endsWith(".paprikarecipes")) recipes = extractPaprikaArchive(bytes, post);
    else if (name.endsWith(".paprikarecipe")) recipes = extractPaprikaFile(bytes, post);
    else throw new Error(`Unsupported file type: ${request.fileName}`);
    post({ type: "complete", totalRecipes: recipes.length });
  } catch (error) {
    post({ type: "error", message: error instanceof Error ? error.message : String(error) });
  }
};
