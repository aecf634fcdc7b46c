import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { normalizeIngredientName, parseIngredientLine } from "./index";
import { readIngredientLine } from "./parseIngredientLine";

// Pieces of real lines, so that random text reaches the special cases and not only the fallback.
const piece = fc.constantFrom(
  "1", "2", "½", "¾", "1/2", "0", "1/0", "&", "-", "–", " to ", " or ", " / ", "/", ",", ":", "(", ")", "((", "))",
  "_", "cup", "cups", "T", "t", "g", "L", "l", "oz", "fl oz", "can", "tin", "clove", "garlic", "Garlic", "slice",
  "of", "a", "pinch", "handful", "small", "large", "to taste", "as needed", "for serving", "Sauce", "flour",
  "é", "ñ", "日本", "🧂", "\u0000", "\t", "\n", "\u00a0", " ", "  ", ".", "#", '"', "1,5", "2.5",
);
const lineText = fc.oneof(
  fc.array(piece, { maxLength: 24 }).map((parts) => parts.join("")),
  fc.array(piece, { maxLength: 12 }).map((parts) => parts.join(" ")),
  fc.string({ unit: "binary", maxLength: 60 }),
);

describe("parseIngredientLine on any text", () => {
  it("never throws and always returns the name and the trimmed line", () => {
    fc.assert(
      fc.property(lineText, (line) => {
        // The unguarded reader: the guard in parseIngredientLine must never be what saves a line.
        const parsed = readIngredientLine(line.trim());
        expect(typeof parsed.name).toBe("string");
        expect(parsed.original).toBe(line.trim());
        expect(parseIngredientLine(line)).toEqual(parsed);
        if (parsed.quantity !== undefined) expect(Number.isNaN(parsed.quantity)).toBe(false);
        if (parsed.alternatives !== undefined) expect(parsed.alternatives.length).toBeGreaterThan(0);
        if (parsed.notes !== undefined) expect(parsed.notes).not.toBe("");
      }),
      { numRuns: 3000 },
    );
  });

  // Shapes that make naive patterns backtrack without end; each must finish well inside the test timeout.
  const size = 100_000;
  const repeat = (unit: string, tail = "") => unit.repeat(Math.ceil(size / unit.length)).slice(0, size) + tail;
  it.each([
    ["spaces inside", `a${" ".repeat(size)}b`],
    ["spaces before a number", `a${" ".repeat(size)}1x`],
    ["words and numbers", repeat("a 1 ")],
    ["numbers and commas", repeat("1 ,")],
    ["digits", repeat("1")],
    ["digits and a dash", repeat("1", "-")],
    ["open parentheses", repeat("(")],
    ["nested parentheses", `${"(".repeat(size / 2)}${")".repeat(size / 2)}`],
    ["underscores", repeat("_")],
    ["ors", repeat("a or ")],
    ["slashes", repeat("1g / ")],
    ["handfuls", repeat(" a handful")],
    ["fractions", repeat("½ ")],
    ["tabs and line breaks", repeat("\t\n")],
    ["control characters", repeat("\u0001\u0002")],
    ["punctuation", repeat(".,;:!?")],
    ["mixed scripts", repeat("1 日本 é ñ 🧂 ")],
    ["to taste", repeat("to")],
  ])("finishes on 100 kB of %s", (_shape, line) => {
    const parsed = readIngredientLine(line.trim());
    expect(parsed.original).toBe(line.trim());
  });
});

describe("normalizeIngredientName on any text", () => {
  it("gives the same key for the same text, made only of key characters", () => {
    fc.assert(
      fc.property(lineText, (name) => {
        const key = normalizeIngredientName(name);
        expect(normalizeIngredientName(`${name}`)).toBe(key);
        expect(key).toMatch(/^[a-z0-9_ -]*$/);
      }),
      { numRuns: 3000 },
    );
  });
});
