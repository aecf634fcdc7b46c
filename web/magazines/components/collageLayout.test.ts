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

  it("sums UTF-16 code units, so a character outside the basic plane counts twice", () => {
    expect(titleVariant("Soup 🍲")).toBe(("Soup ".split("").reduce((s, c) => s + c.charCodeAt(0), 0) + 0xd83c + 0xdf72) % 3);
  });
});
