import { describe, expect, it } from "vitest";
import { parseIngredientLine } from "../../ingredients";
import { detectIngredientMentions } from "./detectIngredientMentions";
import { hasQuantityBefore } from "./textContext";
import { wordFormVariants } from "./wordForms";

const recipe = [
  "2 tbsp extra virgin olive oil", "1 large red onion, finely chopped", "3 cloves garlic", "400 g chicken thighs, boneless",
  "1 cup basmati rice", "Salt to taste", "2 tomatoes", "For the sauce:", "1 tbsp butter",
].map((line, index) => ({ id: `i${index}`, parsed: parseIngredientLine(line) }));

const mentioned = (text: string, ingredients = recipe) =>
  detectIngredientMentions(text, ingredients).map((mention) => mention.text);

describe("detectIngredientMentions", () => {
  it.each([
    ["Heat the olive oil in a large skillet and add the onion.", ["olive oil", "onion"]],
    ["Melt the butter in the pan, then add onions and tomato.", ["butter", "onions", "tomato"]],
    ["Add the chiken and the sauce.", ["chiken", "sauce"]],
    ["Spread the rice on a baking sheet with some oil.", ["rice", "oil"]],
    ["Add the chicken and the thighs.", ["chicken and the thighs"]],
    ["Brown the chicken in batches, then add the thighs.", ["chicken", "thighs"]],
  ])("%j names %j", (text, names) => {
    expect(mentioned(text)).toEqual(names);
  });

  it("tells which ingredient a near spelling is and whether the step gives an amount", () => {
    const [chicken, sauce] = detectIngredientMentions("Add the chiken and the sauce.", recipe);
    expect(chicken).toMatchObject({ ingredientId: "i3", quantity: 400, unit: "g", hasQuantityInStep: false });
    expect(sauce).toMatchObject({ ingredientId: "i7", ingredientName: "For the sauce:" });
    expect(detectIngredientMentions("Add 2 cups onion", recipe)[0]).toMatchObject({ hasQuantityInStep: true });
  });

  it("skips a word next to equipment, but not a whole phrase", () => {
    const rice = recipe.filter((ingredient) => ingredient.id === "i4");
    expect(mentioned("Stir the rice", rice)).toEqual(["rice"]);
    expect(mentioned("Transfer to the rice cooker", rice)).toEqual([]);
    expect(mentioned("Rinse the basmati rice cooker", rice)).toEqual(["basmati rice"]);
  });
});

describe("word forms and amounts before a mention", () => {
  it.each([
    ["tomato", ["tomato", "tomatoes", "tomatos"]],
    ["berries", ["berries", "berry", "berrieses"]],
    ["leaves", ["leaves", "leaf", "leafe", "leaveses"]],
    ["egg", ["egg", "eggs"]],
    ["knife", ["knife", "knives"]],
    ["glass", ["glass", "glasses"]],
    ["pies", ["pies", "pi", "pie", "pieses"]],
  ])("%s has the forms %j", (word, forms) => {
    expect(wordFormVariants(word)).toEqual(forms);
  });

  it.each([
    ["Add 2 cups of flour", true],
    ["Add 200g butter", true],
    ["Add 3 more eggs", true],
    ["Add ½ onion", true],
    ["Add 2 cups of the flour", false],
    ["Keep adding stock", false],
  ])("%j gives an amount: %s", (text, yes) => {
    const at = text.lastIndexOf(" ") + 1;
    expect(hasQuantityBefore(text, at)).toBe(yes);
  });
});
