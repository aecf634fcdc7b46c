import { describe, expect, it } from "vitest";
import { addItemProblem } from "./groceryListView";

describe("addItemProblem", () => {
  it.each([
    ["x".repeat(1001), new Error("Invalid grocery item"), "An item can be at most 1,000 characters long; this one has 1,001."],
    ["x".repeat(25_000), new Error("Invalid grocery item"), "An item can be at most 1,000 characters long; this one has 25,000."],
    ["milk", new Error("Failed to add grocery item"), "The item could not be added. Try again."],
  ])("a refused %#", (text, error, said) => {
    expect(addItemProblem(text, error)).toBe(said);
  });
});
