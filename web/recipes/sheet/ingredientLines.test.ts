import { describe, expect, it } from "vitest";
import { ingredientLineChanges } from "./ingredientLines";

const rows = (...items: string[]) => items.map((item, i) => ({ id: `r${i}`, item }));

describe("ingredientLineChanges", () => {
  it.each([
    ["a duplicate (after trimming) and a blank line are dropped", [], ["2 eggs", " 2 eggs", "   ", ""], [], ["2 eggs"]],
    ["a moved line keeps its row", rows("2 eggs", "milk"), ["milk", "2 eggs"], [], []],
    ["a changed line is deleted and inserted anew", rows("2 eggs", "milk"), ["3 eggs", "milk"], ["r0"], ["3 eggs"]],
    ["a removed line is deleted", rows("2 eggs", "milk"), ["milk"], ["r0"], []],
    ["lines are stored as typed", [], ["  salt & <pepper> "], [], ["  salt & <pepper> "]],
    ["a line over 1,000 characters is not stored, and its old row goes", rows("salt"), ["x".repeat(1001)], ["r0"], []],
    ["a line of exactly 1,000 characters is stored", [], ["x".repeat(1000)], [], ["x".repeat(1000)]],
  ])("%s", (_name, current, lines, deleteIds, insertItems) => {
    expect(ingredientLineChanges(current, lines)).toEqual({ deleteIds, insertItems });
  });
});
