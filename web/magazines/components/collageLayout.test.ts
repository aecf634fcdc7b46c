import { describe, expect, it } from "vitest";
import { collageLayout, titleVariant } from "./collageLayout";

// "A" is 65 (65 % 3 = 2), "B" 66 (0), "C" 67 (1).
describe("the picture collage", () => {
  it.each([
    [0, "A", { kind: "empty" }],
    [1, "A", { kind: "single" }],
    [2, "A", { kind: "halves" }],
    [3, "B", { kind: "beside" }],
    [3, "C", { kind: "beside" }],
    [3, "A", { kind: "above", small: 2, more: 0 }],
    [4, "B", { kind: "above", small: 3, more: 0 }],
    [6, "B", { kind: "above", small: 3, more: 2 }],
  ])("%i pictures titled %j", (count, title, layout) => {
    expect(collageLayout(count, title)).toEqual(layout);
  });

  it.each([
    ["", 0],
    ["A", 2],
    ["B", 0],
    ["C", 1],
    ["Soup", 0],
    // 233: its two UTF-8 bytes would sum to 364, which gives 1
    ["é", 2],
    ["Crème brûlée", 0],
    // outside the basic plane: two code units, 0xd83c + 0xdf55
    ["🍕", 2],
    ["Soup 🍲", 0],
  ])("%j varies the layout by %i", (title, variant) => {
    expect(titleVariant(title)).toBe(variant);
  });

  it.each([
    ["Soup 🍲", { kind: "beside" }],
    ["🍕", { kind: "above", small: 2, more: 0 }],
    ["é", { kind: "above", small: 2, more: 0 }],
  ])("three pictures titled %j", (title, layout) => {
    expect(collageLayout(3, title)).toEqual(layout);
  });
});
