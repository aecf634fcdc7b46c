import { describe, expect, it } from "vitest";
import { sourceQuantityText } from "./sourceQuantity";

describe("sourceQuantityText", () => {
  it.each([
    ["0.25 cup", "¼ cup"],
    ["1.5", "1½"],
    ["2 tbsp", "2 tbsp"],
    ["0.3333333333333333 cup", "⅓ cup"],
    ["a pinch", "a pinch"],
    ["", ""],
  ])("shows %j as %j", (stored, shown) => {
    expect(sourceQuantityText(stored)).toBe(shown);
  });
});
