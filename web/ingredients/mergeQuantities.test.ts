import { describe, expect, it } from "vitest";
import { formatMergedQuantity, mergeParsedIngredients, parseIngredientLine, type ParsedIngredient } from "./index";

const merge = (...lines: string[]) => mergeParsedIngredients(lines.map(parseIngredientLine));

describe("mergeParsedIngredients", () => {
  it("gives an empty name and no sources for no entries", () => {
    expect(mergeParsedIngredients([])).toEqual({ name: "", sources: [] });
    expect(formatMergedQuantity(mergeParsedIngredients([]))).toBe("");
  });

  it("keeps a single entry's fields", () => {
    const only = parseIngredientLine("2 cups milk");
    expect(mergeParsedIngredients([only])).toEqual({
      quantity: 2, quantitySI: 473.176, unit: "cup", unitSI: "ml", name: "Milk", sources: [only],
    });
  });

  it.each<readonly [string[], Partial<ReturnType<typeof mergeParsedIngredients>>, string]>([
    [["1 cup milk", "2 cups milk"], { quantity: 3, unit: "cup", unitSI: "ml" }, "3 cups"],
    [["2 eggs", "3 eggs"], { quantity: 5 }, "5"],
    [["2 cloves garlic", "garlic"], { quantity: 2, unit: "clove", unitSI: "count" }, "2 cloves"],
    [["1 cup milk", "250 ml milk"], { unit: "cup", unitSI: "ml" }, "2 cups + 1 tbsp"],
    [["1 lb beef", "200 g beef", "300 g beef"], { unit: "g", unitSI: "g" }, "955 g"],
    [["1 tbsp oil", "2 tsp oil", "1 tsp oil"], { unit: "tsp", unitSI: "ml" }, "2 tbsp"],
    [["1 cup flour", "100 g flour"], { mixedUnits: true }, "1 cup + 100 g"],
    // totals as a cook measures them: like amounts added within their kind, in kitchen measures
    [["4 cups olive oil", "1 tbsp olive oil"], { unit: "cup" }, "4 cups + 1 tbsp"],
    [["1/3 cup broth", "2 tbsp broth"], { unit: "cup" }, "⅓ cup + 2 tbsp"],
    [["1/2 tsp salt", "1/2 tsp salt", "2 tsp salt"], { unit: "tsp" }, "1 tbsp"],
    [["a pinch of salt", "1 tsp salt"], {}, "1 tsp + 1 pinch"],
    [["1/4 tsp dried thyme", "2 sprigs thyme", "1 tbsp thyme", "1/4 tsp thyme", "1 tbsp thyme", "2 sprigs thyme"], { mixedUnits: true },
      "2 tbsp + ½ tsp + 4 sprigs"],
    [["1 onion", "1/2 cup onion", "1 onion", "1 tsp onion", "3 onions"], { mixedUnits: true }, "5 + ½ cup + 1 tsp"],
    [["28 oz tomatoes", "14 oz tomatoes"], { unit: "oz" }, "2 lb + 10 oz"],
    [["1.5 lb beef", "4 oz beef"], { unit: "lb" }, "1¾ lb"],
    [["2 tbsp butter", "butter"], { quantity: 2, unit: "tbsp" }, "2 tbsp"],
    [["2 ginger", "1 inch ginger"], { quantity: 3, unit: "inch", unitSI: "count" }, "2 + 1 inch"],
    [["1 inch ginger", "2 pieces ginger"], { unit: "inch", unitSI: "count" }, "2 + 1 inch"],
    [["1 cup flour", "2 cups flour", "50 g flour"], { mixedUnits: true }, "3 cups + 50 g"],
    [["Salt", "Pepper"], { name: "Salt" }, ""],
    // an amount that has no place in the others' base is listed, never dropped
    [["1 lemon", "2 tbsp lemon"], { mixedUnits: true }, "1 + 2 tbsp"],
    [["2 tbsp butter", "1 butter", "1 tbsp butter"], { mixedUnits: true }, "3 tbsp + 1"],
    [["Milk 1 l", "1 cup milk"], { mixedUnits: true }, "1 cup + 1 l"],
    [["3 eggs", "2 pieces eggs"], { quantity: 5, unit: "piece", unitSI: "count" }, "5"],
  ])("%j", (lines, expected, written) => {
    const merged = merge(...lines);
    expect(merged).toMatchObject(expected);
    expect(merged.sources.map((source) => source.original)).toEqual(lines);
    expect(formatMergedQuantity(merged)).toBe(written);
  });

  it("adds in the base and divides by the display unit", () => {
    expect(merge("1 cup milk", "2 cups milk").quantitySI).toBeCloseTo(709.764, 9);
    const cupAndMl = merge("1 cup milk", "250 ml milk");
    expect(cupAndMl.quantitySI).toBeCloseTo(486.588, 9);
    expect(cupAndMl.quantity).toBeCloseTo(2.0567, 4);
    expect(merge("1 lb beef", "200 g beef", "300 g beef").quantity).toBeCloseTo(953.592, 9);
    expect(merge("1 tbsp oil", "2 tsp oil", "1 tsp oil").quantity).toBeCloseTo(6, 9);
    expect(merge("1 inch ginger", "2 pieces ginger")).toMatchObject({ quantitySI: 4.54 });
  });

  it("leaves no quantity fields on mixed units", () => {
    expect(merge("1 cup flour", "100 g flour")).toEqual({
      name: "Flour", sources: [parseIngredientLine("1 cup flour"), parseIngredientLine("100 g flour")], mixedUnits: true,
    });
  });

  it("writes the base quantity when no display unit can divide it", () => {
    const inBase = (quantitySI: number, unitSI: "ml" | "g" | "count") =>
      formatMergedQuantity({ quantitySI, unitSI, name: "X", sources: [] });
    expect(inBase(1500, "ml")).toBe("1½ L");
    expect(inBase(473.176, "ml")).toBe("2 cup");
    expect(inBase(239, "ml")).toBe("239 ml");
    expect(inBase(2500, "g")).toBe("2½ kg");
    expect(inBase(999, "g")).toBe("999 g");
    expect(inBase(4, "count")).toBe("4");
  });

  it("shows the measured amount rather than dividing by a unit that measures nothing", () => {
    const toTaste: ParsedIngredient = { unit: "to-taste", unitSI: "count", quantitySI: 0, name: "Salt", original: "" };
    const merged = mergeParsedIngredients([toTaste, toTaste, parseIngredientLine("1 pinch salt")]);
    expect(merged).toMatchObject({ quantity: 1, quantitySI: 1, unit: "pinch", unitSI: "count" });
    expect(formatMergedQuantity(merged)).toBe("1 pinch");
    expect(formatMergedQuantity(merge("Salt to taste", "Salt"))).toBe("");
  });
});
