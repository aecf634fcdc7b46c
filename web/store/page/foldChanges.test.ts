import { expect, test } from "vitest";
import type { DbChange } from "../types/dbChange";
import { foldChanges } from "./foldChanges";

const change = (table: string, id: string, values: Record<string, string>, isInsert = false, isDelete: boolean | null = null, ownerId?: string) =>
  ({ table, id, values, isInsert, isDelete, ...(ownerId ? { ownerId } : {}) }) as DbChange;

test.each([
  {
    folds: "saves of one row, to one change with the latest values",
    changes: [change("recipes", "a", { method: "1" }), change("recipes", "a", { method: "2", title: "T" }), change("recipes", "a", { method: "3" })],
    folded: [change("recipes", "a", { method: "3", title: "T" })],
  },
  {
    folds: "an insert and the updates after it, to the insert and one update",
    changes: [change("recipes", "a", { title: "A" }, true), change("recipes", "a", { method: "1" }), change("recipes", "a", { method: "2" })],
    folded: [change("recipes", "a", { title: "A" }, true), change("recipes", "a", { method: "2" })],
  },
  {
    folds: "other rows in between, keeping each row's changes in order",
    changes: [change("recipes", "a", { method: "1" }), change("recipes", "b", { method: "x" }), change("recipes", "a", { method: "2" }, false, true)],
    folded: [change("recipes", "a", { method: "2" }, false, true), change("recipes", "b", { method: "x" })],
  },
  {
    folds: "a deleted flag only when a later change names none",
    changes: [change("recipes", "a", {}, false, true), change("recipes", "a", { title: "B" })],
    folded: [change("recipes", "a", { title: "B" }, false, true)],
  },
  {
    folds: "nothing across owners or tables",
    changes: [change("recipes", "a", { title: "1" }), change("recipes", "a", { title: "2" }, false, null, "other"), change("menus", "a", { title: "3" })],
    folded: [change("recipes", "a", { title: "1" }), change("recipes", "a", { title: "2" }, false, null, "other"), change("menus", "a", { title: "3" })],
  },
  {
    folds: "nothing of a local-only table, where a delete removes the row",
    changes: [change("_drafts", "a", {}, false, true), change("_drafts", "a", { text: "new" })],
    folded: [change("_drafts", "a", {}, false, true), change("_drafts", "a", { text: "new" })],
  },
  {
    folds: "an update into the row's last change only: an insert between keeps them apart",
    changes: [change("recipes", "a", { title: "1" }), change("recipes", "a", { title: "2" }, true), change("recipes", "a", { title: "3" })],
    folded: [change("recipes", "a", { title: "1" }), change("recipes", "a", { title: "2" }, true), change("recipes", "a", { title: "3" })],
  },
])("folds $folds", ({ changes, folded }) => {
  expect(foldChanges(changes)).toEqual(folded);
});
