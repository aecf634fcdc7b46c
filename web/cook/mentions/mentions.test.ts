import { describe, expect, it } from "vitest";
import { parseIngredientLine } from "../../ingredients";
import { ingredientChipText } from "../cookModel";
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
    // a heading ('For the sauce:') is no ingredient
    ["Add the chiken and the sauce.", ["chiken"]],
    ["Spread the rice on a baking sheet with some oil.", ["rice", "oil"]],
    ["Add the chicken and the thighs.", ["chicken and the thighs"]],
    ["Brown the chicken in batches, then add the thighs.", ["chicken", "thighs"]],
  ])("%j names %j", (text, names) => {
    expect(mentioned(text)).toEqual(names);
  });

  it("carries both ends of a line's range", () => {
    const milk = [{ id: "m", parsed: parseIngredientLine("1/4-1/2 cup milk") }];
    expect(detectIngredientMentions("Warm the milk.", milk)[0]).toMatchObject({ quantity: 0.5, quantityFrom: 0.25, unit: "cup" });
    const stock = [{ id: "s", parsed: parseIngredientLine("2 cups stock") }];
    expect(detectIngredientMentions("Add the stock.", stock)[0]).not.toHaveProperty("quantityFrom");
  });

  it("tells which ingredient a near spelling is and whether the step gives an amount", () => {
    const [chicken, ...others] = detectIngredientMentions("Add the chiken and the sauce.", recipe);
    expect(chicken).toMatchObject({ ingredientId: "i3", quantity: 400, unit: "g", hasQuantityInStep: false });
    expect(others).toEqual([]);
    expect(detectIngredientMentions("Add 2 cups onion", recipe)[0]).toMatchObject({ hasQuantityInStep: true });
  });

  it("skips a word next to equipment, but not a whole phrase", () => {
    const rice = recipe.filter((ingredient) => ingredient.id === "i4");
    expect(mentioned("Stir the rice", rice)).toEqual(["rice"]);
    expect(mentioned("Transfer to the rice cooker", rice)).toEqual([]);
    expect(mentioned("Rinse the basmati rice cooker", rice)).toEqual(["basmati rice"]);
  });
});

describe("near spellings, words that only describe, and the amount once per step", () => {
  const kitchen = [
    "1 can black beans, rinsed", "1 red bell pepper, diced", "1 (9-inch) pie crust", "2 tomatoes", "1/2 cup parmesan cheese",
    "1 cup butter", "2 cups bread flour", "1 tsp mixed spice", "1 lb chicken thighs", "2 cups broccoli florets", "1 zucchini",
    "1 tsp cinnamon", "2 tbsp whiskey", "1 sweet potato", "1 tsp turmeric", "1 jalapeno",
  ].map((line, index) => ({ id: `k${index}`, parsed: parseIngredientLine(line) }));
  const chips = (text: string) =>
    detectIngredientMentions(text, kitchen).map((mention) => ingredientChipText(mention, true, 1));

  // A near spelling counts only with five letters or more, the same first letter, and when the
  // method does not use the word for something else; a word that only describes a food names
  // none alone.
  it.each([
    ["Put back into the oven.", []],
    ["Make six wells in the dough.", []],
    ["Allow this pie to cool.", []],
    ["Pour the batter into the pan.", []],
    ["Slice the onion.", []],
    ["Slice the bread.", []],
    ["Add the red wine.", []],
    ["Line a baking sheet.", []],
    ["Whisk the eggs.", []],
    // real misspellings and plain mentions still count
    ["Add the tomatos and the parmesean.", ["2 tomatos", "1/2 cup parmesean"]],
    ["Add the chiken.", ["1 lb chiken"]],
    ["Add the brocoli, zuchini and cinammon.", ["2 cups brocoli", "1 zuchini", "1 tsp cinammon"]],
    ["Stir in the tumeric and the jalepeno.", ["1 tsp tumeric", "1 jalepeno"]],
    ["Stir in the black beans and the sweet potato.", ["1 can black beans", "1 sweet potato"]],
    ["Roll out the pie crust.", ["1 pie crust"]],
    ["Add the pepper and the beans.", ["1 pepper", "1 can beans"]],
    ["Grate the cheese.", ["1/2 cup cheese"]],
  ])("%j shows %j", (text, shown) => {
    expect(chips(text)).toEqual(shown);
  });

  it.each([
    // the amount goes with the first mention only
    ["Brown the chicken, then add the chicken.", ["1 lb chicken", "chicken"]],
    ["Add 1 lb chicken; turn the chicken.", ["chicken", "chicken"]],
    ["Melt the butter. Brush with butter and more butter.", ["1 cup butter", "butter", "butter"]],
    // amounts the step gives in words
    ["Add the remaining butter.", ["butter"]],
    ["Stir in half the parmesan.", ["parmesan"]],
    ["Add the rest of the chicken.", ["chicken"]],
    ["Add two zucchini.", ["zucchini"]],
  ])("%j shows %j", (text, shown) => {
    expect(chips(text)).toEqual(shown);
  });

  it("never replaces the step's words: a chip ends with the words it stands on", () => {
    for (const text of ["Brown the chicken, then add the chiken.", "Add the tomatos and the parmesean cheese."]) {
      for (const mention of detectIngredientMentions(text, kitchen)) {
        expect(mention.text).toBe(text.slice(mention.startIndex, mention.endIndex));
        expect(ingredientChipText(mention, true, 2).endsWith(mention.text)).toBe(true);
      }
    }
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
    ["Add six eggs", true],
    ["Add the remaining sugar", true],
    ["Add half the sugar", true],
    ["Add someone's sugar", false],
    ["Add 2 cups of the flour", true],
    ["Add 1/4 cup of the sugar", true],
    ["Keep adding stock", false],
  ])("%j gives an amount: %s", (text, yes) => {
    const at = text.lastIndexOf(" ") + 1;
    expect(hasQuantityBefore(text, at)).toBe(yes);
  });
});

describe("chips on real lines", () => {
  const chipsOf = (lines: string[], text: string) => {
    const ingredients = lines.map((line, index) => ({ id: `r${index}`, parsed: parseIngredientLine(line) }));
    return detectIngredientMentions(text, ingredients).map((mention) => ingredientChipText(mention, true, 1));
  };

  // A chip never changes what the step says, shows only an amount the line wrote, and is
  // put only on a word that names the line's food.
  it.each<readonly [string[], string, string[]]>([
    [["1 cup heavy whipping cream"], "Cook, while whisking, until thick.", []],
    [["1/2 cup applesauce"], "Top with sliced apples.", []],
    [["1/2 tablespoon olive oil"], "Toss until well oiled.", []],
    [["1 cup brown lentils"], "Cook until browned.", []],
    [["1 teaspoon salt"], "Taste; if it is not salty enough, add more.", []],
    [["4 whole cloves"], "Close the lid and cook.", []],
    [["3 lb bone in beef short ribs"], "Cut the meat off the bone.", []],
    [["3 pounds lean chuck roast", "48 ounces beef stock"], "Brown the beef in batches.", []],
    [["2 15-ounce cans chili beans"], "Serve the chili hot.", []],
    [["2 tablespoons all purpose flour"], "Add all the vegetables.", []],
    [["Oil for searing"], "Add the seared shrimp.", []],
    [["2 apples, peeled", "1 tbsp apple cider vinegar"], "Slice the apples.", ["2 apples"]],
    // the amount as the line writes it, and a count that agrees with the step's word or stands apart
    [["6 cloves garlic, minced"], "Add the garlic.", ["6 cloves garlic"]],
    [["1 cup plus 1 tablespoon olive oil"], "Heat the olive oil.", ["1 cup plus 1 tablespoon olive oil"]],
    [["2 lemons"], "Squeeze the lemon.", ["2 × lemon"]],
    [["1 heaping cup (60 grams) tofu puffs (, halved)"], "Add the tofu puffs.", ["1 heaping cup tofu puffs"]],
    // an amount the step gives itself, and a line used a little at a time
    [["1 cup white sugar"], "Beat the whites with 1/4 cup of the sugar.", ["sugar"]],
    [["4 tablespoons extra-virgin olive oil, divided"], "Heat the oil.", ["oil"]],
    // a word that describes, a verb, a heading, a title and a label are no ingredient
    [["1/3 cup coarse sparkling sugar"], "Bake until the topping looks like coarse meal.", []],
    [["8 ounces cream cheese, softened", "1/2 cup butter"], "To make the frosting, cream 8 ounces cream cheese and the butter together.",
      ["cream cheese", "1/2 cup butter"]],
    [["1 cup heavy cream", "1 cup sugar"], "Cream the butter and sugar together.", ["1 cup sugar"]],
    [["115g Sourdough Croissant Dough:", "1 egg, beaten"], "115g Sourdough Croissant Dough: roll it out and brush with the egg.", ["1 egg"]],
    [["1/2 cup Italian vinaigrette"], "Serve with the Italian Chopped Salad.", []],
    [["To garnish:", "Fresh chopped parsley or small sage leaves"], "Garnish with parsley.", ["parsley"]],
    [["To garnish: thyme sprigs, grated parmesan"], "Garnish with the thyme.", ["thyme"]],
    [["1/4 tsp. freshly cracked pepper", "1/2 tsp salt"], "Season with salt and freshly cracked black pepper.",
      ["1/2 tsp salt", "1/4 tsp. pepper"]],
    [["1/4 tsp. freshly cracked pepper"], "Add 1/4 tsp. freshly cracked pepper.", ["freshly cracked pepper"]],
    [["To serve: lots of pan-fried tofu cubes, almonds, scallions and chive flowers"], "Top with lots of scallions.", ["scallions"]],
  ])("%j in %j shows %j", (lines, text, shown) => {
    expect(chipsOf(lines, text)).toEqual(shown);
  });
});

describe("near spellings", () => {
  const chipsOf = (line: string, text: string) =>
    detectIngredientMentions(text, [{ id: "n", parsed: parseIngredientLine(line) }]).map((mention) => mention.text);

  // A slip is read only in a word of five letters or more that keeps the food's first letter.
  it.each<readonly [string, string, string[]]>([
    ["1 cup rice", "Let the dough rise.", []],
    ["1 tsp cumin", "Add the cumim.", ["cumim"]],
    ["2 cups water", "Add the rest later.", []],
    ["1 tbsp honey", "Save the money.", []],
    ["1 lb chicken", "Add the chiken.", ["chiken"]],
  ])("%j in %j is %j", (line, text, mentioned) => {
    expect(chipsOf(line, text)).toEqual(mentioned);
  });
});
