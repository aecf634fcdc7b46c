import { RequiredText } from "../../store";

export interface StoredLine {
  readonly id: string;
  readonly item: string;
  readonly position?: number | null;
}

export interface IngredientLineChanges {
  /** Rows whose line is no longer among the edited lines. */
  readonly deleteIds: ReadonlyArray<string>;
  /** New or changed lines, in the order typed. */
  readonly insertItems: ReadonlyArray<string>;
}

/** Blank lines and repeats (after trimming) out; the kept lines as typed. */
export const keptIngredientLines = (lines: ReadonlyArray<string>): string[] => {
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
 * What saving the edited lines writes. A moved line keeps its row (and place);
 * a new or changed line becomes a new row after the others.
 */
export const ingredientLineChanges = (
  current: ReadonlyArray<StoredLine>,
  lines: ReadonlyArray<string>,
): IngredientLineChanges => {
  const kept = keptIngredientLines(lines);
  const keptSet = new Set(kept);
  const currentItems = new Set(current.map((row) => row.item));
  return {
    deleteIds: current.filter((row) => !keptSet.has(row.item)).map((row) => row.id),
    insertItems: kept.filter((line) => !currentItems.has(line) && RequiredText.is(line)),
  };
};
