/**
 * Writes that waited behind a failed batch, folded into one batch before they
 * are sent again. A row written many times meanwhile (an editor saves a long
 * method every second) is then written once, with its latest values, instead
 * of once per save: sending every save again made each retry cost the worker
 * as much as all of them, and a retry came long after its time.
 */
import type { DbChange } from "../types/dbChange";
import { isLocalOnlyTable } from "../timestamps/applyChanges";

const rowKey = (change: DbChange) => JSON.stringify([change.ownerId ?? null, change.table, change.id]);

/**
 * The changes in order, each change of a row merged into the row's last
 * change before it when both insert or both update: later values win, and a
 * later deleted flag replaces an earlier one. Rows of local-only tables are
 * kept as they are, since deleting one there removes it.
 */
export const foldChanges = (changes: ReadonlyArray<DbChange>): DbChange[] => {
  const folded: DbChange[] = [];
  const lastOfRow = new Map<string, number>();
  for (const change of changes) {
    if (isLocalOnlyTable(change.table)) {
      folded.push(change);
      continue;
    }
    const key = rowKey(change);
    const at = lastOfRow.get(key);
    const last = at === undefined ? undefined : folded[at];
    if (last === undefined || at === undefined || last.isInsert !== change.isInsert) {
      lastOfRow.set(key, folded.length);
      folded.push(change);
      continue;
    }
    folded[at] = {
      ...last,
      values: { ...last.values, ...change.values },
      isDelete: change.isDelete ?? last.isDelete,
    };
  }
  return folded;
};
