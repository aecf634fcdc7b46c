import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { extractIngredientNotes } from "./notes";
import { formatQuantity, parseIngredientLine, unitDefinitions, type ParsedIngredient } from "./index";

// Common shapes from recipe pages that a literal reading of the rules gets plainly wrong.
describe("parseIngredientLine on real-world shapes", () => {
  it.each<readonly [string, string, Partial<ParsedIngredient>]>([
    ["a leading fraction is an amount, not a to-taste line", "½ cup parsley, for garnish",
      { quantity: 0.5, unit: "cup", name: "Parsley", description: "for garnish" }],
    ["a leading fraction is an amount, not a name before a trailing one", "½ onion, cut into 2",
      { quantity: 0.5, name: "Onion", description: "cut into 2" }],
    ["'or to taste' after the name is a remark, not an alternative", "¼ tsp salt, or to taste",
      { quantity: 0.25, unit: "tsp", name: "Salt", description: "or to taste" }],
    ["'X to Y' is a range", "2 to 3 cups flour", { quantity: 3, unit: "cup", quantitySI: 709.764, name: "Flour" }],
    ["'X or Y' of amounts is a range", "1 or 2 eggs", { quantity: 2, name: "Eggs" }],
    ["a range of fractions", "1/4-1/2 cup sugar", { quantity: 0.5, unit: "cup", name: "Sugar" }],
    ["a spaced range of fractions", "1/4 - 1/2 tsp chili flakes", { quantity: 0.5, unit: "tsp", name: "Chili flakes" }],
    ["a range up to a mixed number", "1-1½ cups milk", { quantity: 1.5, unit: "cup", name: "Milk" }],
    ["a spaced mixed number", "1 - 1/2 cups milk", { quantity: 1.5, unit: "cup", name: "Milk" }],
    ["doubled parentheses around a size", "2 cups ((500 ml)) stock", { quantity: 2, unit: "cup", name: "Stock" }],
    ["doubled parentheses around a can size", "1 can ((400 g)) chickpeas, drained",
      { quantity: 1, unit: "can", name: "Chickpeas", description: "drained" }],
    ["nested parentheses stay one note", "1 cup rice (see note (2))", { name: "Rice", notes: "see note (2)" }],
    ["alternatives sharing the noun", "2 cups chicken or vegetable broth",
      { quantity: 2, unit: "cup", name: "Chicken broth", alternatives: ["vegetable broth"] }],
    ["alternatives sharing a two-word noun", "1 cup red or white wine vinegar",
      { name: "Red wine vinegar", alternatives: ["white wine vinegar"] }],
    ["alternatives sharing the noun, with a description", "2 tbsp olive or vegetable oil, divided",
      { name: "Olive oil", description: "divided", alternatives: ["vegetable oil"] }],
    ["a food state shares the noun", "1 cup fresh or frozen blueberries",
      { name: "Fresh blueberries", alternatives: ["frozen blueberries"] }],
    ["a multiplied size is the size of each", "2 x 400g tins chopped tomatoes",
      { quantity: 2, unit: "can", name: "Chopped tomatoes" }],
    ["a multiplied size of other items", "2 x 200g salmon fillets", { quantity: 2, unit: "fillet", name: "Salmon" }],
    ["amounts joined by '+' add up", "1 tbsp + 1 tsp olive oil",
      { unit: "tbsp", quantitySI: 19.716, name: "Olive oil" }],
    ["amounts joined by 'plus' add up", "1 tablespoon plus 1 teaspoon baking powder",
      { unit: "tbsp", quantitySI: 19.716, name: "Baking powder" }],
    ["'plus' in capitals", "1 Cup PLUS 2 Tbsp flour", { unit: "cup", name: "Flour" }],
    ["a whole number and a fraction", "2 and 1/4 teaspoons (7 g) dried yeast",
      { quantity: 2.25, unit: "tsp", name: "Dried yeast" }],
    ["a whole number and a fraction character", "1 and ½ cups sugar", { quantity: 1.5, unit: "cup", name: "Sugar" }],
    ["a measure in cups keeps its ingredient", "1 cup / 240 ml milk", { quantity: 1, unit: "cup", name: "Milk" }],
    ["a measure in cups, glued", "2 tbsp/30ml olive oil", { quantity: 2, unit: "tbsp", name: "Olive oil" }],
    ["a spelled-out first measure", "1 litre/1¾ pints chicken stock",
      { quantity: 1, unit: "L", quantitySI: 1000, name: "Chicken stock" }],
    ["a second measure in pints", "150ml/¼ pint double cream", { quantity: 150, unit: "ml", name: "Double cream" }],
    ["a second measure in fluid ounces", "100ml/3½fl oz double cream", { quantity: 100, unit: "ml", name: "Double cream" }],
    ["a spelled-out second measure is collapsed whole", "8 oz / 225 grams butter",
      { quantity: 8, unit: "oz", name: "Butter" }],
    ["a spelled-out second measure, glued", "225g/8 ounces butter, softened",
      { quantity: 225, unit: "g", name: "Butter", description: "softened" }],
  ])("%s: %j", (_why, line, expected) => {
    const parsed = parseIngredientLine(line);
    expect(parsed).toMatchObject(expected);
    if (!("alternatives" in expected)) expect(parsed.alternatives).toBeUndefined();
  });

  it.each<readonly [string, Partial<ParsedIngredient>]>([
    // Alternatives whose words do not share a noun keep the rules' split.
    ["1 cup butter or olive oil", { name: "Butter", alternatives: ["olive oil"] }],
    ["2 cups chicken broth or water", { name: "Chicken broth or water" }],
    ["2 tbsp lemon or lime juice", { name: "Lemon juice", alternatives: ["lime juice"] }],
    ["2 cups cooked or 1 cup dry rice", { name: "Cooked", alternatives: ["1 cup dry rice"] }],
    // A smaller amount after "to" or "or" is no range.
    ["3 or more eggs", { quantity: 3 }],
    ["2 tomatoes", { quantity: 2, name: "Tomatoes" }],
    ["10 to 1 cups", { quantity: 10, name: "To 1 cups" }],
    // "and" or "plus" without an amount after it joins nothing
    ["2 and 3 eggs", { quantity: 2, name: "And 3 eggs" }],
    ["1 cup plus extra flour", { quantity: 1, unit: "cup", name: "Plus extra flour" }],
    ["1 Plus 2 tbsp", { quantity: 1, name: "Plus 2 tbsp" }],
  ])("keeps the rules' reading where no fix applies: %j", (line, expected) => {
    expect(parseIngredientLine(line)).toMatchObject(expected);
  });
});

// Real lines whose parsed name was not the food to buy, or whose amount was lost.
describe("names that are the food, amounts that are the amount", () => {
  it.each<readonly [string, Partial<ParsedIngredient>]>([
    ["12 ounces cherry or grape tomatoes", { quantity: 12, unit: "oz", name: "Cherry tomatoes", alternatives: ["grape tomatoes"] }],
    ["1 pound jumbo or larger shrimp", { quantity: 1, unit: "lb", name: "Jumbo shrimp" }],
    ["2 cups diced or shredded chicken breast", { quantity: 2, unit: "cup", name: "Diced chicken breast" }],
    ["2 quarts unsalted or low-sodium chicken stock", { quantity: 2, unit: "quart", name: "Unsalted chicken stock" }],
    ["8 ounces baby bella or white mushrooms, sliced", { name: "Baby bella mushrooms", description: "sliced" }],
    ["1 ½ cup Gaby's chipotle or tomatillo salsa", { quantity: 1.5, unit: "cup", name: "Gaby's chipotle salsa" }],
    ["6 large or 8 medium celery stalks, thinly sliced", { quantity: 6, unit: "stalk", name: "Large celery" }],
    ["1 pound boneless, skinless Chicken Thighs (about 4)", { quantity: 1, unit: "lb", name: "Boneless skinless Chicken Thighs" }],
    ["¼ cup chopped salted, dry-roasted almonds", { name: "Chopped salted dry-roasted almonds" }],
    ["One 1-Ib / 455g piece kabocha squash", { quantity: 1, unit: "piece", name: "Kabocha squash" }],
    ["1 ½-inch knob ginger", { quantity: 1, unit: "knob", name: "Ginger" }],
    ["1 1-inch knob ginger", { quantity: 1, unit: "knob", name: "Ginger" }],
    ["2 1½-inch-thick bone-in pork rib chops (about 1 pound each), patted dry", { quantity: 2, name: "Bone-in pork rib chops" }],
    ["1 15-ounce can black beans", { quantity: 1, unit: "can", name: "Black beans" }],
    ["1 13oz. can coconut milk ($1.99)", { quantity: 1, unit: "can", name: "Coconut milk" }],
    ["28 ounce can diced tomatoes", { quantity: 1, unit: "can", name: "Diced tomatoes" }],
    ["One 15-ounce (425g) can pumpkin", { quantity: 1, unit: "can", name: "Pumpkin" }],
    ["Two eggs", { quantity: 2, name: "Eggs" }],
    ["Scant 2 cups chicken broth", { quantity: 2, unit: "cup", name: "Chicken broth" }],
    ["1 heaping cup (60 grams) tofu puffs (, halved)", { quantity: 1, unit: "cup", name: "Tofu puffs" }],
    ["3 garlic cloves (minced)", { quantity: 3, unit: "clove", name: "Garlic" }],
    ["7 medium garlic cloves, minced", { quantity: 7, unit: "clove", name: "Garlic" }],
    ["2 celery ribs, diced small", { quantity: 2, unit: "rib", name: "Celery", description: "diced small" }],
    ["1 (15 to 16-ounce) container full-fat ricotta cheese", { quantity: 1, unit: "pkg", name: "Full-fat ricotta cheese" }],
    ["1 tablespoon cornstarch + 1 tablespoon cold water", { quantity: 1, unit: "tbsp", name: "Cornstarch" }],
    ["1/4 cup of one of the following: all-purpose flour, whole wheat flour, or quinoa flour", { quantity: 0.25, name: "All-purpose flour" }],
    ["Plain flour, for dredging, plus 2 tbsp", { quantity: 2, unit: "tbsp", name: "Plain flour" }],
    ["6 slices bacon (cooked and crumbled)", { quantity: 6, unit: "slice", name: "Bacon" }],
    ['2"  nub of ginger (peeled and sliced)', { quantity: 2, unit: "inch", name: "Ginger" }],
    ["16 ounces large shrimp -raw, peeled, deveined", { quantity: 16, unit: "oz", name: "Large shrimp" }],
    ["2 cups vegetable broth** ($0.26)", { quantity: 2, unit: "cup", name: "Vegetable broth" }],
    ["1/4 cup any milk of your choice", { quantity: 0.25, unit: "cup", name: "Milk" }],
    ["1/4 teaspoon ground cloves optional", { quantity: 0.25, unit: "tsp", name: "Ground cloves" }],
    ["Few sprigs of Thai basil", { name: "Thai basil" }],
  ])("%j", (line, expected) => {
    expect(parseIngredientLine(line)).toMatchObject(expected);
  });
});

// Real lines in several languages whose amount or name was read wrongly.
describe("decimal commas, colours, labels and remarks that are no food", () => {
  it.each<readonly [string, Partial<ParsedIngredient>]>([
    ["1,3 kg hel kylling", { quantity: 1.3, unit: "kg", quantitySI: 1300, name: "Hel kylling" }],
    ["1,1 l Gemüsebouillon", { quantity: 1.1, unit: "L", name: "Gemüsebouillon" }],
    ["vanille-extract 1,5tl", { quantity: 1.5, unit: "tl", name: "Vanille-extract" }],
    ["Fragole 1,1 kg", { quantity: 1.1, unit: "kg", name: "Fragole" }],
    ["1 teaspoon (2-3g) white or black pepper", { quantity: 1, unit: "tsp", name: "White pepper", alternatives: ["black pepper"] }],
    ["1 tablespoon red, white, and green colored nonpareils", { quantity: 1, unit: "tbsp", name: "Red, white, and green colored nonpareils" }],
    ["Finely grated Parmesan Cheese (to taste, about 1/4 cup)", { unit: "to-taste", name: "Finely grated Parmesan Cheese" }],
    ["1/4 cup finely grated Parmesan (about 1 oz))", { quantity: 0.25, unit: "cup", name: "Finely grated Parmesan" }],
    ["1 lb Beef, ", { quantity: 1, unit: "lb", name: "Beef" }],
    ["1 1/4 cups all-purpose or plain flour, ((6.3oz | 180g))",
      { quantity: 1.25, unit: "cup", name: "All-purpose flour", alternatives: ["plain flour"] }],
    ["2 large heads romaine lettuce, (about 2 lb)", { quantity: 2, unit: "head", name: "Romaine lettuce" }],
    ["1 teaspoon(s) salt or to taste", { quantity: 1, unit: "tsp", name: "Salt" }],
    ["1 tiny pinch salt", { quantity: 1, unit: "pinch", name: "Salt" }],
    ["To garnish: thyme sprigs, grated parmesan", { name: "Thyme sprigs" }],
    ["To serve: lots of pan-fried tofu cubes, almonds, scallions and chive flowers", { name: "Pan-fried tofu cubes" }],
  ])("%j: %j", (line, expected) => {
    const parsed = parseIngredientLine(line);
    expect(parsed).toMatchObject(expected);
    if (!("alternatives" in expected)) expect(parsed.alternatives).toBeUndefined();
  });

  it("reads a plural mark as no remark", () => {
    expect(parseIngredientLine("1 teaspoon(s) salt").notes).toBeUndefined();
    expect(parseIngredientLine("2 clove(s) garlic")).toMatchObject({ quantity: 2, unit: "clove", name: "Garlic" });
  });
});

describe("amounts joined by '+'", () => {
  it("are written as one amount in the first unit", () => {
    const parsed = parseIngredientLine("1 cup + 2 tbsp flour");
    expect(parsed).toMatchObject({ unit: "cup", name: "Flour" });
    expect(formatQuantity(parsed.quantity ?? 0)).toBe("1⅛");
  });

  it("stay apart when their units measure different things", () => {
    expect(parseIngredientLine("1 cup + 100 g flour")).toMatchObject({ quantity: 1, unit: "cup" });
    expect(parseIngredientLine("1 large egg + 1 egg yolk")).toMatchObject({ quantity: 1, name: "Large egg", description: "+ 1 egg yolk" });
  });
});

describe("word ends know accented letters", () => {
  it("does not read a size where the unit runs on into an accented word", () => {
    expect(extractIngredientNotes("rice (400 gé)").notes).toEqual(["400 gé"]);
    expect(extractIngredientNotes("rice (400 g é)").notes).toEqual([]);
  });

  it("does not collapse a second measure that runs on into an accented word", () => {
    expect(parseIngredientLine("200g/7 lé farine").name).toContain("7 lé farine");
  });
});

describe("a corpus of real-world lines", () => {
  const corpus = readFileSync(join(import.meta.dirname, "..", "..", "bench", "ingredient-lines.txt"), "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "");

  it.each(corpus)("%j reads sensibly", (line) => {
    const parsed = parseIngredientLine(line);
    expect(parsed.name).not.toBe("");
    // A name never starts with what belongs to the amount or closes a group.
    expect(parsed.name).not.toMatch(/^(?:(?:to|or|of|x)\s|[-–—/)+]|[½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞])/i);
    if (/^[0-9½⅓⅔¼¾⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞]/.test(line)) expect(parsed.quantity).toBeGreaterThan(0);
    if (parsed.unit !== undefined) expect(unitDefinitions.has(parsed.unit)).toBe(true);
    for (const note of parsed.notes?.split("; ") ?? []) {
      expect(note.split("(").length).toBe(note.split(")").length);
    }
  });
});
