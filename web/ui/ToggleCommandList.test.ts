import { describe, expect, it } from "vitest";
import { readingOrder } from "./ToggleCommandList";

describe("readingOrder", () => {
  it.each([
    [["Cookies", "Eggs", "breakfast"], ["breakfast", "Cookies", "Eggs"]],
    [["b", "A", "a", "B"], ["a", "A", "b", "B"]],
    [["Éclair", "eggs", "Dinner"], ["Dinner", "Éclair", "eggs"]],
  ])("puts %j as %j", (items, ordered) => {
    expect(readingOrder(items)).toEqual(ordered);
  });
});
