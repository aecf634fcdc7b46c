import { RequiredText } from "../../store";

export interface StoredLine {
  readonly id: string;
  readonly item: string;
  /** As stored: a peer may have sent anything. */
  readonly position?: unknown;
}

interface IngredientLineChanges {
  /** Rows whose line is no longer among the edited lines. */
  readonly deleteIds: ReadonlyArray<string>;
  /** Kept rows whose place in the list is not the one stored. */
  readonly moves: ReadonlyArray<{ readonly id: string; readonly position: number }>;
  /** New or changed lines, each at its place. */
  readonly inserts: ReadonlyArray<{ readonly item: string; readonly position: number }>;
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
 * What saving the edited lines writes: every line's row at the line's index,
 * so the list reads back as shown. A moved line keeps its row and gets its
 * new place; a new or changed line becomes a new row at its place.
 */
export const ingredientLineChanges = (
  current: ReadonlyArray<StoredLine>,
  lines: ReadonlyArray<string>,
): IngredientLineChanges => {
  const kept = keptIngredientLines(lines);
  const placeOf = new Map(kept.map((line, index) => [line, index]));
  const currentItems = new Set(current.map((row) => row.item));
  return {
    deleteIds: current.filter((row) => !placeOf.has(row.item)).map((row) => row.id),
    moves: current.flatMap((row) => {
      const position = placeOf.get(row.item);
      return position === undefined || row.position === position ? [] : [{ id: row.id, position }];
    }),
    inserts: kept.flatMap((item, position) => (currentItems.has(item) || !RequiredText.is(item) ? [] : [{ item, position }])),
  };
};
