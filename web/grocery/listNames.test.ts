import { describe, expect, it } from "vitest";
import { listNameProblem } from "./listNames";

const lists = [
  { id: "a", name: "Groceries" },
  { id: "b", name: "Weekly Shop" },
];

describe("listNameProblem", () => {
  it.each([
    ["a new name", "Party", undefined, undefined],
    ["the same name", "Groceries", undefined, 'There is already a list named "Groceries".'],
    ["another case and blanks around", "  weekly shop ", undefined, 'There is already a list named "Weekly Shop".'],
    ["a blank name", "   ", undefined, undefined],
    ["its own name when renaming", "GROCERIES", "a", undefined],
    ["another list's name when renaming", "Weekly Shop", "a", 'There is already a list named "Weekly Shop".'],
    ["a name over its limit", "x".repeat(1001), undefined, "A list name can be at most 1,000 characters long; this one has 1,001."],
  ])("%s", (_, name, ownId, problem) => {
    expect(listNameProblem(name, lists, ownId)).toBe(problem);
  });
});
