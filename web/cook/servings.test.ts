import { describe, expect, it } from "vitest";
import { parseServingsCount, scaleIngredientLine } from "./servings";

describe("servings", () => {
  it.each([["4", 4], ["Serves 4-6", 4], ["Makes 12 cookies", 12], ["two", undefined], ["", undefined], [undefined, undefined]])(
    "%j reads as %j", (text, count) => {
      expect(parseServingsCount(text)).toBe(count);
    });

  it.each([
    // Only the amount changes; the rest stays as written, the unit word agreeing with it.
    ["2 cups flour, sifted", 4, 8, "4 cups flour, sifted"],
    ["1/2 tsp salt", 4, 6, "¾ tsp salt"],
    ["3 eggs", 4, 2, "1½ eggs"],
    ["1 T sugar", 4, 6, "1½ T sugar"],
    ["2-3 cups stock", 4, 8, "6 cups stock"],
    ["1 (14 oz) can diced tomatoes", 2, 3, "1½ (14 oz) cans diced tomatoes"],
    ["1 (28 oz) can Crushed Tomatoes", 2, 3, "1½ (28 oz) cans Crushed Tomatoes"],
    ["1 1/2 cups milk", 3, 1, "½ cup milk"],
    ["1½ cups milk", 3, 4, "2 cups milk"],
    ["2 pinches salt", 2, 1, "1 pinch salt"],
    ["1 pinch salt", 1, 3, "3 pinches salt"],
    ["1 tomato", 1, 2, "2 tomato"],
    // An amount that does not open the line: rebuilt from the parsed parts.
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
