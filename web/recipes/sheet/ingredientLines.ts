import { misplacedRows } from "../../data";
import { RequiredText } from "../../store";

/** A line the editor holds a row for: one it opened with, or one it stored since. */
export interface EditorLine {
  readonly id: string;
  readonly item: string;
}

export interface StoredLine extends EditorLine {
  /** As stored: a peer may have sent anything. */
  readonly position?: unknown;
}

interface IngredientLineChanges {
  /** Rows the editor opened with whose line it no longer has. */
  readonly deleteIds: ReadonlyArray<string>;
  /** Live rows whose place in the merged list is not the one stored. */
  readonly moves: ReadonlyArray<{ readonly id: string; readonly position: number }>;
  /** Lines the editor did not open with, each at its place. */
  readonly inserts: ReadonlyArray<{ readonly item: string; readonly position: number }>;
  /** The editor's lines with the row each stands for; a line still to be inserted has none. */
  readonly lines: ReadonlyArray<{ readonly item: string; readonly id?: string }>;
  /** Every live row, and each line to insert (without id), in the order they read back after the save. */
  readonly order: ReadonlyArray<{ readonly item: string; readonly id?: string }>;
}

/** Blank lines and repeats (after trimming) out; the kept lines as typed. */
const keptIngredientLines = (lines: ReadonlyArray<string>): string[] => {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const line of lines) {
    const key = line.trim();
    if (key === "" || seen.has(key)) continue;
    seen.add(key);
    kept.push(line);
  }
  return kept;
};

/**
 * The ids of `after` that keep their order from `before` (a longest such run,
 * by patience sorting); the others were moved. Both hold the same ids.
 */
const unmovedIds = (before: ReadonlyArray<string>, after: ReadonlyArray<string>): Set<string> => {
  const rank = new Map(before.map((id, index) => [id, index]));
  const ranks = after.map((id) => rank.get(id)!);
  // tails[k]: index in `after` ending the best run of length k + 1 found so far.
  const tails: number[] = [];
  const previous: number[] = [];
  ranks.forEach((value, index) => {
    let low = 0;
    let high = tails.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (ranks[tails[middle]!]! < value) low = middle + 1;
      else high = middle;
    }
    previous[index] = low > 0 ? tails[low - 1]! : -1;
    tails[low] = index;
  });
  const kept = new Set<string>();
  for (let index = tails.at(-1) ?? -1; index >= 0; index = previous[index]!) kept.add(after[index]!);
  return kept;
};

/** One entry of the merged list: a live row, or a line to insert (its id empty). */
interface Merged {
  readonly id: string;
  readonly item: string;
  readonly position?: unknown;
  readonly insert?: true;
}

/**
 * What saving the edited lines writes, measured against the lines the editor
 * opened with (`start`), over the rows stored now (`current`, in the order
 * shown). Only what the editor changed is written: a row is deleted only if
 * the editor opened with it and no longer has its line; only lines it did
 * not open with are inserted. Rows that arrived meanwhile stay where they
 * are, and a row deleted or replaced elsewhere meanwhile is not brought back.
 * The lines the editor moved or added go next to the line they follow in the
 * editor; then every row is placed at its index in that merged list.
 */
export const ingredientLineChanges = (
  start: ReadonlyArray<EditorLine>,
  lines: ReadonlyArray<string>,
  current: ReadonlyArray<StoredLine>,
): IngredientLineChanges => {
  const kept = keptIngredientLines(lines);
  const keptItems = new Set(kept);
  const live = new Map(current.map((row) => [row.id, row]));
  const startByItem = new Map<string, string>();
  for (const row of start) if (!startByItem.has(row.item)) startByItem.set(row.item, row.id);
  const liveByItem = new Map<string, string>();
  for (const row of current) if (!liveByItem.has(row.item)) liveByItem.set(row.item, row.id);

  // Each kept line with the row it stands for: its own, or a live one with its text (no twin is stored).
  const editorLines = kept.flatMap((item): Array<{ item: string; id?: string }> => {
    const id = startByItem.get(item) ?? liveByItem.get(item);
    if (id !== undefined) return [{ item, id }];
    return RequiredText.is(item) ? [{ item }] : [];
  });
  const deleteIds = start.filter((row) => !keptItems.has(row.item) && live.has(row.id)).map((row) => row.id);

  const ownIds = new Set(editorLines.flatMap((line) => (line.id === undefined ? [] : [line.id])));
  const startOwn = start.map((row) => row.id).filter((id) => ownIds.has(id));
  const startOwnIds = new Set(startOwn);
  const unmoved = unmovedIds(
    startOwn,
    editorLines.flatMap((line) => (line.id !== undefined && startOwnIds.has(line.id) ? [line.id] : [])),
  );
  const fromElsewhere = (entry: Merged) => !entry.insert && !ownIds.has(entry.id);

  // The stored order without what this save deletes or places anew.
  const deleted = new Set(deleteIds);
  const merged: Merged[] = current.filter((row) => !deleted.has(row.id) && (unmoved.has(row.id) || !ownIds.has(row.id)));
  let anchor = -1;
  for (const line of editorLines) {
    if (line.id !== undefined && unmoved.has(line.id)) {
      const at = merged.findIndex((row) => row.id === line.id);
      if (at >= 0) anchor = at;
      continue;
    }
    // Gone meanwhile on another device: not brought back.
    if (line.id !== undefined && !live.has(line.id)) continue;
    // After the line it follows in the editor and the rows from elsewhere right after that one.
    let at = anchor + 1;
    while (at < merged.length && fromElsewhere(merged[at]!)) at++;
    merged.splice(at, 0, line.id === undefined ? { id: "", item: line.item, insert: true } : live.get(line.id)!);
    anchor = at;
  }

  const moves: Array<{ id: string; position: number }> = [];
  const inserts: Array<{ item: string; position: number }> = [];
  // A new line has no stored place, so it is always among the misplaced.
  for (const { position } of misplacedRows(merged)) {
    const entry = merged[position]!;
    if (entry.insert) inserts.push({ item: entry.item, position });
    else moves.push({ id: entry.id, position });
  }
  const order = merged.map(({ id, item, insert }) => (insert ? { item } : { id, item }));
  return { deleteIds, moves, inserts, lines: editorLines, order };
};
