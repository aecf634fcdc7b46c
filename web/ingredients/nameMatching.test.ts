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
    // the same food: equal keys, plurals, near spellings
    ["Tomato", "Tomatoes", true],
    ["Parmesan", "Parmesean", true],
    ["Red onions", "red onion, chopped", true],
    ["Fresh basil", "Basil", true],
    ["Cherry tomatoes", "cherry tomato", true],
    ["Fresh", "Chopped", true],
    ["Olive", "Olives", true],
    ["Apples", "apple", true],
    ["Cheese", "Cheeses", true],
    ["Green onions", "green onion", true],
    // names that differ only in letter case, hyphens or spaces
    ["Extra Virgin Olive Oil", "Extra-virgin olive oil", true],
    ["All purpose flour", "all-purpose flour", true],
    ["Corn starch", "Cornstarch", true],
    ["Sun-dried tomatoes", "Sundried tomatoes", true],
    // one name inside another is another food
    ["Salt", "Unsalted butter", false],
    ["Eggs", "Eggplant", false],
    ["Rice", "Rice vinegar", false],
    ["Water", "Watermelon", false],
    ["Milk", "Coconut milk", false],
    ["Lemon", "Lemon juice", false],
    ["Lemon", "Lemon zest", false],
    ["Paprika", "Smoked paprika", false],
    ["Onion", "Red onion", false],
    ["Butter", "Peanut butter", false],
    ["Fresh", "Chocolate", false],
    ["Bell pepper", "Green bell pepper", false],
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

  it("groups by key, plural and spelling, in order of creation", () => {
    expect(indices(groupSimilarItems(items("Onion", "Garlic", "Red onion", "onions")))).toEqual([
      ["onion", [0, 3]],
      ["garlic", [1]],
      ["onion red", [2]],
    ]);
    expect(indices(groupSimilarItems(items("Tomatoes", "Parmesan", "tomato, diced", "Parmesean", "Milk")))).toEqual([
      ["tomato", [0, 2]],
      ["parmesan", [1, 3]],
      ["milk", [4]],
    ]);
    expect(indices(groupSimilarItems(items("Apples", "apple", "Olives", "olive", "Cheeses", "cheese")))).toEqual([
      ["appl", [0, 1]],
      ["olif", [2, 3]],
      ["chees", [4, 5]],
    ]);
  });

  it.each([
    [["salt", "unsalted butter"]],
    [["eggs", "eggplant"]],
    [["rice", "rice vinegar"]],
    [["water", "watermelon"]],
    [["milk", "coconut milk"]],
    [["lemon", "lemon juice", "lemon zest"]],
    [["paprika", "smoked paprika"]],
    [["Fresh", "Garlic", "Sugar"]],
  ])("keeps %j apart", (names) => {
    expect(groupSimilarItems(items(...names)).size).toBe(names.length);
  });

  it("groups names differing only in case, hyphens or spaces under the first one's key", () => {
    expect(indices(groupSimilarItems(items("Extra Virgin Olive Oil", "Extra-virgin olive oil", "extra virgin olive oils", "Olive oil")))).toEqual([
      ["extra oil olive virgin", [0, 1, 2]],
      ["oil olive", [3]],
    ]);
  });

  it("remembers a key's group", () => {
    expect(indices(groupSimilarItems(items("Parmesan", "Parmesean", "Salt", "Parmesean")))).toEqual([
      ["parmesan", [0, 1, 3]],
      ["salt", [2]],
    ]);
  });

  it("compares group keys normalised once more", () => {
    // 'pepper green bell' normalises again to 'bell green pepper', which is far from 'pepper bell'.
    expect(indices(groupSimilarItems(items("Green peppers", "Bell pepper")))).toEqual([
      ["pepper green bell", [0]],
      ["pepper bell", [1]],
    ]);
    // 'glas' and 'glass' are still one word in singular and plural.
    expect(indices(groupSimilarItems(items("Glass", "Glasses")))).toEqual([["glas", [0, 1]]]);
  });

  it("groups names that normalise to nothing only with each other", () => {
    expect(indices(groupSimilarItems(items("Garlic", "Fresh", "Chopped")))).toEqual([
      ["garlic", [0]],
      ["", [1, 2]],
    ]);
  });
});
