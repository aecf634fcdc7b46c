import { describe, expect, it } from "vitest";
import { misplacedRows } from "./recipeLines";

describe("misplacedRows", () => {
  // Positions stored for rows a, b, c, d in the order shown; the rows to write, with their index.
  it.each([
    ["each at its index", [0, 1, 2, 3], []],
    ["each one place on", [1, 2, 3, 4], [0, 1, 2, 3]],
    ["each one place back", [-1, 0, 1, 2], [0, 1, 2, 3]],
    ["one a place on among the others at their index", [0, 2, 2, 3], [1]],
    ["one a place back among the others at their index", [0, 1, 2, 2], [3]],
    ["none, null, a text, a fraction", [undefined, null, "2", 2.5], [0, 1, 2, 3]],
  ])("rows %s", (_name, positions, written) => {
    const rows = positions.map((position, i) => ({ id: "abcd"[i]!, position }));
    expect(misplacedRows(rows)).toEqual(written.map((index) => ({ id: "abcd"[index]!, position: index })));
  });
});
