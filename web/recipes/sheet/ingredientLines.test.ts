import { describe, expect, it } from "vitest";
import { ingredientLineChanges } from "./ingredientLines";

/** Rows as the editor last read them, placed 0, 1, 2, ... unless a position is given. */
const rows = (...items: Array<string | [string, unknown]>) =>
  items.map((entry, i) => (typeof entry === "string" ? { id: `r${i}`, item: entry, position: i } : { id: `r${i}`, item: entry[0], position: entry[1] }));

describe("ingredientLineChanges", () => {
  it.each([
    ["a duplicate (after trimming) and a blank line are dropped", [], ["2 eggs", " 2 eggs", "   ", ""], [], [], [{ item: "2 eggs", position: 0 }]],
    ["a moved line keeps its row and takes its new place", rows("2 eggs", "milk"), ["milk", "2 eggs"], [], [{ id: "r0", position: 1 }, { id: "r1", position: 0 }], []],
    ["a changed line is a new row in the old one's place", rows("2 eggs", "milk", "salt"), ["2 eggs", "skim milk", "salt"], ["r1"], [], [{ item: "skim milk", position: 1 }]],
    ["a removed line is deleted and those after it move up", rows("2 eggs", "milk", "salt"), ["2 eggs", "salt"], ["r1"], [{ id: "r2", position: 1 }], []],
    ["a line added at the top pushes the others down", rows("2 eggs", "milk"), ["flour", "2 eggs", "milk"], [], [{ id: "r0", position: 1 }, { id: "r1", position: 2 }], [{ item: "flour", position: 0 }]],
    ["rows without a place, or with a peer's odd one, are given theirs", rows(["a", null], ["b", 2 ** 60], ["c", "2"], ["d", 3.5], ["e", 4]), ["a", "b", "c", "d", "e"], [], [{ id: "r0", position: 0 }, { id: "r1", position: 1 }, { id: "r2", position: 2 }, { id: "r3", position: 3 }], []],
    ["lines are stored as typed", [], ["  salt & <pepper> "], [], [], [{ item: "  salt & <pepper> ", position: 0 }]],
    ["a line over 1,000 characters is not stored, and its old row goes", rows("salt"), ["x".repeat(1001)], ["r0"], [], []],
    ["a line of exactly 1,000 characters is stored", [], ["x".repeat(1000)], [], [], [{ item: "x".repeat(1000), position: 0 }]],
  ])("%s", (_name, current, lines, deleteIds, moves, inserts) => {
    expect(ingredientLineChanges(current, lines)).toEqual({ deleteIds, moves, inserts });
  });
});
