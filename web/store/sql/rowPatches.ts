/**
 * The patches that turn the rows a page last received into the current
 * ones: nothing when nothing changed, the changed positions when some rows
 * changed, the whole list when the count changed or every row did.
 */
import type { QueryPatch, QueryRow } from "./serializedQuery";
import type { SqlValue } from "./sql";

const bytesEqual = (a: Uint8Array, b: Uint8Array): boolean => {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index++) if (a[index] !== b[index]) return false;
  return true;
};

/** Bytes by content (rows are read into new arrays each time), everything else by identity. */
const sqlValuesEqual = (a: SqlValue | undefined, b: SqlValue | undefined): boolean =>
  a instanceof Uint8Array && b instanceof Uint8Array ? bytesEqual(a, b) : a === b;

const rowsEqual = (previous: QueryRow, next: QueryRow): boolean => {
  for (const column in previous) {
    if (!sqlValuesEqual(previous[column], next[column])) return false;
  }
  return true;
};

export const computePatches = (
  previous: ReadonlyArray<QueryRow> | undefined,
  next: ReadonlyArray<QueryRow>,
): ReadonlyArray<QueryPatch> => {
  if (!previous || previous.length !== next.length) return [{ op: "replaceAll", value: next }];
  const patches: QueryPatch[] = [];
  for (let index = 0; index < next.length; index++) {
    if (!rowsEqual(previous[index]!, next[index]!)) patches.push({ op: "replaceAt", index, value: next[index]! });
  }
  if (next.length > 0 && patches.length === next.length) return [{ op: "replaceAll", value: next }];
  return patches;
};
