import { describe, expect, it } from "vitest";
import { parseServingsCount, scaleIngredientLine } from "./servings";

describe("servings", () => {
  it.each([["4", 4], ["Serves 4-6", 4], ["Makes 12 cookies", 12], ["two", undefined], ["", undefined], [undefined, undefined]])(
    "%j reads as %j", (text, count) => {
      expect(parseServingsCount(text)).toBe(count);
    });

  it.each([
    ["2 cups flour, sifted", 4, 8, "4 cup Flour (sifted)"],
    ["1/2 tsp salt", 4, 6, "¾ tsp Salt"],
    ["3 eggs", 4, 2, "1½ Eggs"],
    ["1 T sugar", 4, 6, "1½ tbsp Sugar"],
    ["2-3 cups stock", 4, 8, "6 cup Stock"],
    ["1 (14 oz) can diced tomatoes", 2, 3, "1½ can Diced tomatoes"],
    ["Flour 200 g, sifted", 4, 6, "300 g Flour"],
    ["Salt to taste", 4, 8, "Salt to taste"],
    ["For the sauce:", 4, 8, "For the sauce:"],
    ["0 eggs", 4, 8, "0 eggs"],
    ["2 cups flour", 4, 4, "2 cups flour"],
    ["2 cups flour", 0, 4, "2 cups flour"],
  ])("%j from %i to %i servings is %j", (line, base, target, scaled) => {
    expect(scaleIngredientLine(line, base, target)).toBe(scaled);
  });
});
