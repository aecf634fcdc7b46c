import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { groupSimilarItems, ingredientNamesMatch, levenshteinDistance, nameSimilarity } from "./index";

describe("levenshteinDistance", () => {
  it.each([
    ["", "", 0], ["", "abc", 3], ["abc", "", 3], ["kitten", "sitting", 3], ["flaw", "lawn", 2],
    ["parmesan", "parmesean", 1], ["olive", "olif", 2], ["abc", "abc", 0],
  ] as const)("%j to %j is %d", (a, b, distance) => {
    expect(levenshteinDistance(a, b)).toBe(distance);
  });

  it("is a metric bounded by the longer length", () => {
    const word = fc.string({ maxLength: 12 });
    fc.assert(
      fc.property(word, word, word, (a, b, c) => {
        const ab = levenshteinDistance(a, b);
        expect(ab).toBe(levenshteinDistance(b, a));
        expect(ab).toBeGreaterThanOrEqual(Math.abs(a.length - b.length));
        expect(ab).toBeLessThanOrEqual(Math.max(a.length, b.length));
        expect(ab === 0).toBe(a === b);
        expect(levenshteinDistance(a, c)).toBeLessThanOrEqual(ab + levenshteinDistance(b, c));
      }),
    );
  });
});

describe("nameSimilarity", () => {
  it("is 1 for equal texts, 0 against an empty one, else one less the relative distance", () => {
    expect(nameSimilarity("", "")).toBe(1);
    expect(nameSimilarity("onion", "")).toBe(0);
    expect(nameSimilarity("parmesan", "parmesean")).toBeCloseTo(0.889, 3);
    expect(nameSimilarity("olive", "olif")).toBeCloseTo(0.6, 10);
  });
});

describe("ingredientNamesMatch", () => {
  it.each([
    ["Onion", "Red onion", true],
    ["Tomato", "Tomatoes", true],
    ["Parmesan", "Parmesean", true],
    ["Olive", "Olives", false],
    ["Bell pepper", "Green bell pepper", false],
    ["Butter", "Peanut butter", true],
    ["Fresh", "Chocolate", true],
    ["Garlic", "Ginger", false],
  ] as const)("%j and %j: %s", (a, b, match) => {
    expect(ingredientNamesMatch(a, b)).toBe(match);
    expect(ingredientNamesMatch(b, a)).toBe(match);
  });

  it("takes a threshold", () => {
    expect(ingredientNamesMatch("Parmesan", "Parmesean", 0.9)).toBe(false);
    expect(ingredientNamesMatch("Olive", "Olives", 0.6)).toBe(true);
  });
});

describe("groupSimilarItems", () => {
  const items = (...names: string[]) => names.map((item, index) => ({ item, index }));
  const indices = (groups: Map<string, { index: number }[]>) =>
    [...groups].map(([key, records]) => [key, records.map((record) => record.index)]);

  it("groups by key, containment and spelling, in order of creation", () => {
    expect(indices(groupSimilarItems(items("Onion", "Garlic", "Red onion")))).toEqual([
      ["onion", [0, 2]],
      ["garlic", [1]],
    ]);
    expect(indices(groupSimilarItems(items("Tomatoes", "Parmesan", "tomato, diced", "Parmesean", "Milk")))).toEqual([
      ["tomato", [0, 2]],
      ["parmesan", [1, 3]],
      ["milk", [4]],
    ]);
  });

  it("remembers a key's group even when it matches a later group better", () => {
    // 'butter' joins 'peanut butter'; a second 'butter' follows it there, not into a new group.
    expect(indices(groupSimilarItems(items("Peanut butter", "Butter", "Salt", "Butter")))).toEqual([
      ["butter peanut", [0, 1, 3]],
      ["salt", [2]],
    ]);
  });

  it("compares group keys normalised once more", () => {
    // 'pepper green bell' normalises again to 'bell green pepper', which does not contain 'pepper bell'.
    expect(indices(groupSimilarItems(items("Green peppers", "Bell pepper")))).toEqual([
      ["pepper green bell", [0]],
      ["pepper bell", [1]],
    ]);
    // The keys 'glas' and 'glass' become 'gla' and 'glas' on the second pass: one contains the other.
    expect(indices(groupSimilarItems(items("Glass", "Glasses")))).toEqual([["glas", [0, 1]]]);
  });

  it("lets an empty key join the first group", () => {
    expect(indices(groupSimilarItems(items("Garlic", "Fresh")))).toEqual([["garlic", [0, 1]]]);
  });
});
