import { describe, expect, it } from "vitest";
import { ingredientLineChanges, type StoredLine } from "./ingredientLines";

/** Rows as stored, ids r0, r1, ..., placed 0, 1, 2, ... unless a position is given. */
const rows = (...items: Array<string | [string, unknown]>): StoredLine[] =>
  items.map((entry, i) => (typeof entry === "string" ? { id: `r${i}`, item: entry, position: i } : { id: `r${i}`, item: entry[0], position: entry[1] }));

const writes = (start: ReadonlyArray<StoredLine>, lines: ReadonlyArray<string>, current: ReadonlyArray<StoredLine>) => {
  const { deleteIds, moves, inserts } = ingredientLineChanges(start, lines, current);
  return { deleteIds, moves, inserts };
};

describe("ingredientLineChanges, nothing changed elsewhere while the editor was open", () => {
  it.each([
    ["a duplicate (after trimming) and a blank line are dropped", [], ["2 eggs", " 2 eggs", "   ", ""], [], [], [{ item: "2 eggs", position: 0 }]],
    ["a moved line keeps its row and takes its new place", rows("2 eggs", "milk"), ["milk", "2 eggs"], [], [{ id: "r1", position: 0 }, { id: "r0", position: 1 }], []],
    ["a changed line is a new row in the old one's place", rows("2 eggs", "milk", "salt"), ["2 eggs", "skim milk", "salt"], ["r1"], [], [{ item: "skim milk", position: 1 }]],
    ["a removed line is deleted and those after it move up", rows("2 eggs", "milk", "salt"), ["2 eggs", "salt"], ["r1"], [{ id: "r2", position: 1 }], []],
    ["a line added at the top pushes the others down", rows("2 eggs", "milk"), ["flour", "2 eggs", "milk"], [], [{ id: "r0", position: 1 }, { id: "r1", position: 2 }], [{ item: "flour", position: 0 }]],
    ["rows without a place, or with a peer's odd one, are given theirs", rows(["a", null], ["b", 2 ** 60], ["c", "2"], ["d", 3.5], ["e", 4]), ["a", "b", "c", "d", "e"], [], [{ id: "r0", position: 0 }, { id: "r1", position: 1 }, { id: "r2", position: 2 }, { id: "r3", position: 3 }], []],
    ["lines are stored as typed", [], ["  salt & <pepper> "], [], [], [{ item: "  salt & <pepper> ", position: 0 }]],
    ["a line over 1,000 characters is not stored, and its old row goes", rows("salt"), ["x".repeat(1001)], ["r0"], [], []],
    ["a line of exactly 1,000 characters is stored", [], ["x".repeat(1000)], [], [], [{ item: "x".repeat(1000), position: 0 }]],
  ])("%s", (_name, current, lines, deleteIds, moves, inserts) => {
    expect(writes(current, lines, current)).toEqual({ deleteIds, moves, inserts });
  });

  // Each row is written only when its stored place is not its index: one place off either way is written.
  it.each([
    ["every row at its index: nothing", rows("a", "b", "c", "d"), []],
    ["every row one place on", rows(["a", 1], ["b", 2], ["c", 3], ["d", 4]), [0, 1, 2, 3]],
    ["every row one place back", rows(["a", -1], ["b", 0], ["c", 1], ["d", 2]), [0, 1, 2, 3]],
    ["one row one place on, among rows at their index", rows("a", ["b", 2], "c", "d"), [1]],
    ["one row one place back, among rows at their index", rows("a", "b", "c", ["d", 2]), [3]],
  ])("an unchanged save writes %s", (_name, current, written) => {
    expect(writes(current, ["a", "b", "c", "d"], current)).toEqual({
      deleteIds: [],
      moves: written.map((index) => ({ id: `r${index}`, position: index })),
      inserts: [],
    });
  });
});

describe("ingredientLineChanges, with what another device changed while the editor was open", () => {
  const five = ["1 onion", "2 carrots", "3 celery sticks", "4 tomatoes", "5 cloves garlic"];
  const start = rows(...five);
  const [r0, r1, r2, r3, r4] = start as [StoredLine, StoredLine, StoredLine, StoredLine, StoredLine];
  const at = (row: StoredLine, position: number): StoredLine => ({ ...row, position });
  const arrived = (id: string, item: string, position: number): StoredLine => ({ id, item, position });
  const edit = (index: number, text: string, lines: ReadonlyArray<string> = five) => lines.map((line, i) => (i === index ? text : line));

  it.each([
    [
      "a line added there at the end stays when a different line is edited here",
      edit(1, "2 large carrots"),
      [...start, arrived("a", "olive oil A3", 5)],
      { deleteIds: ["r1"], moves: [], inserts: [{ item: "2 large carrots", position: 1 }] },
    ],
    [
      "a line added there in the middle stays in its place when a later line is edited here",
      edit(3, "4 ripe tomatoes"),
      [r0, r1, arrived("a", "olive oil A3", 2), at(r2, 3), at(r3, 4), at(r4, 5)],
      { deleteIds: ["r3"], moves: [], inserts: [{ item: "4 ripe tomatoes", position: 4 }] },
    ],
    [
      "line 1 changed and a line added there, line 3 changed here: all kept, line 1 not brought back",
      edit(2, "3 celery sticks B"),
      [arrived("a1", "1 onion A", 0), r1, r2, r3, r4, arrived("a6", "olive oil A", 5)],
      { deleteIds: ["r2"], moves: [], inserts: [{ item: "3 celery sticks B", position: 2 }] },
    ],
    [
      "line 3 changed there, line 1 changed and a line added here: all kept, line 3 not brought back",
      [...edit(0, "1 onion A"), "olive oil A"],
      [r0, r1, arrived("b3", "3 celery sticks B", 2), r3, r4],
      { deleteIds: ["r0"], moves: [], inserts: [{ item: "1 onion A", position: 0 }, { item: "olive oil A", position: 5 }] },
    ],
    [
      "a line deleted there and left as it was here stays deleted",
      five,
      [r0, r1, at(r3, 2), at(r4, 3)],
      { deleteIds: [], moves: [], inserts: [] },
    ],
    [
      "a line deleted both there and here is not written again",
      five.filter((_, i) => i !== 2),
      [r0, r1, at(r3, 2), at(r4, 3)],
      { deleteIds: [], moves: [], inserts: [] },
    ],
    [
      "a line moved to the top there stays there when another line is edited here",
      edit(2, "3 celery sticks B"),
      [at(r4, 0), at(r0, 1), at(r1, 2), at(r2, 3), at(r3, 4)],
      { deleteIds: ["r2"], moves: [], inserts: [{ item: "3 celery sticks B", position: 3 }] },
    ],
    [
      "a line moved to the top here, with nothing from there yet",
      [five[4]!, ...five.slice(0, 4)],
      start,
      { deleteIds: [], moves: [{ id: "r4", position: 0 }, { id: "r0", position: 1 }, { id: "r1", position: 2 }, { id: "r2", position: 3 }, { id: "r3", position: 4 }], inserts: [] },
    ],
    [
      "a line moved here to the end goes after a line added there at the end",
      [...five.slice(1), five[0]!],
      [...start, arrived("a", "olive oil A3", 5)],
      { deleteIds: [], moves: [1, 2, 3, 4].map((i) => ({ id: `r${i}`, position: i - 1 })).concat([{ id: "a", position: 4 }, { id: "r0", position: 5 }]), inserts: [] },
    ],
    [
      "a line added here and there with the same text is stored once",
      [...five, "salt"],
      [...start, arrived("a", "salt", 5)],
      { deleteIds: [], moves: [], inserts: [] },
    ],
  ])("%s", (_name, lines, current, expected) => {
    expect(writes(start, lines, current)).toEqual(expected);
  });

  it("gives the editor's lines with their rows: its own, a twin from there, none for a line still to insert or too long", () => {
    const { lines } = ingredientLineChanges(start.slice(0, 2), ["1 onion", "salt", "pepper", "x".repeat(1001)], [r0, arrived("a", "salt", 1)]);
    expect(lines).toEqual([{ item: "1 onion", id: "r0" }, { item: "salt", id: "a" }, { item: "pepper" }]);
  });
});
