import { describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase } from "../data/memoryAppDatabase.testing";
import { createLocksFallback } from "../store";
import { aisleFromMappings, classifyAisle } from "./aisles";
import {
  addGroceryItem, addRecipeIngredientsToList, clearGroceryItems, createGroceryList, ensureDefaultGroceryList,
  groceryLines, setGroceryItemsChecked,
} from "./groceryOperations";
import { groceryItemRowsQuery, groceryListsQuery, ingredientMappingsQuery } from "./groceryQueries";
import { saveIngredientMapping, toIngredientMappings } from "./ingredientMappings";
import { aggregateGroceryItems, type GroceryItemRow } from "./mergedView";

const setup = async () => {
  const store = createMemoryAppDatabase();
  await store.settle();
  const { db } = store;
  const listId = createGroceryList(db, "Groceries");
  const rows = async () => {
    await store.settle();
    return (await db.loadQuery(groceryItemRowsQuery(db, listId))) as unknown as Array<Record<string, unknown>>;
  };
  return { ...store, listId, rows };
};

describe("grocery rows", () => {
  it("writes a recipe's lines parsed (names capitalised by the parser), skipping a name over 1000 characters", async () => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "r1", "Pancakes", [
      { item: "0.5 cup milk" }, { item: "2 eggs" }, { item: `1 cup ${"x".repeat(1001)}` }, { item: "pinch of salt" },
    ]);
    const stored = await rows();
    const fields = (name: string) => {
      const { item, quantity, unit, amount, normalizedItem, aisle, recipeName } = stored.find((row) => row["item"] === name)!;
      return { item, quantity, unit, amount, normalizedItem, aisle, recipeName };
    };
    expect(stored).toHaveLength(3);
    expect(fields("Milk")).toEqual({
      item: "Milk", quantity: "0.5 cup", unit: "cup", amount: "0.5", normalizedItem: "milk", aisle: "Dairy", recipeName: "Pancakes",
    });
    expect(fields("Eggs")).toMatchObject({ quantity: "2", unit: null, amount: "2" });
    expect(fields("Salt")).toMatchObject({ quantity: null, unit: "pinch", amount: null });
  });

  it("writes both amounts a line adds, and a can's size, beside the amount", async () => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "r1", "Biscuits", [
      { item: "1 tablespoon plus 1 teaspoon baking powder" }, { item: "1 can kidney beans (19 oz)" },
    ]);
    const stored = await rows();
    const fields = (name: string) => {
      const { item, quantity, unit, amount } = stored.find((row) => row["item"] === name)!;
      return { item, quantity, unit, amount };
    };
    expect(fields("Baking powder")).toEqual({
      item: "Baking powder", quantity: "1 tbsp + 1 tsp", unit: "tbsp", amount: String(1 + 4.929 / 14.787),
    });
    expect(fields("Kidney beans")).toEqual({ item: "Kidney beans", quantity: "1 can (19 oz)", unit: "can", amount: "1" });
  });

  it("keeps a hand-typed item whole and files it by its parsed name; refuses bad input", async () => {
    const { db, listId, rows } = await setup();
    addGroceryItem(db, classifyAisle, listId, "2 cups flour");
    expect((await rows())[0]).toMatchObject({
      item: "2 cups flour", quantity: null, unit: null, amount: null, normalizedItem: null, aisle: "Baking Goods", isChecked: 0,
    });
    expect(() => addGroceryItem(db, classifyAisle, listId, "")).toThrow("Invalid grocery item");
    expect(() => addGroceryItem(db, classifyAisle, "nope", "milk")).toThrow("Invalid grocery list ID");
    expect(() => addRecipeIngredientsToList(db, classifyAisle, "nope", "r", "R", [])).toThrow("Invalid grocery list ID");
    expect(() => createGroceryList(db, "")).toThrow("Invalid grocery list name");
  });

  it("merges two recipes' flour into 3 cups from 2 recipes and clears only ticked rows", async () => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "A", "A", [{ item: "1 cup flour" }, { item: "2 eggs" }]);
    addRecipeIngredientsToList(db, classifyAisle, listId, "B", "B", [{ item: "2 cups flour" }]);
    const toRow = (row: Record<string, unknown>) => ({ ...row, isChecked: row["isChecked"] === 1 }) as unknown as GroceryItemRow;
    const merged = aggregateGroceryItems((await rows()).map(toRow), classifyAisle);
    expect(merged.map((item) => [item.displayName, item.totalQuantity, item.sources.length, item.aisle])).toEqual([
      ["Flour", "3 cups", 2, "Baking Goods"],
      ["Eggs", "2", 1, "Dairy"],
    ]);
    setGroceryItemsChecked(db, merged[0]!.sources.map((source) => source.id as never), true);
    expect((await clearGroceryItems(db, listId, true)).cleared).toBe(2);
    expect((await rows()).map((row) => row["item"])).toEqual(["Eggs"]);
  });

  it("puts back exactly the cleared items when a clear is undone", async () => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "A", "A", [{ item: "1 cup flour" }, { item: "2 eggs" }]);
    const { undo: undoFirst } = await clearGroceryItems(db, listId, false);
    addRecipeIngredientsToList(db, classifyAisle, listId, "B", "B", [{ item: "1 lemon" }]);
    const { cleared, undo } = await clearGroceryItems(db, listId, false);
    expect([cleared, (await rows()).length]).toEqual([1, 0]);
    undo();
    expect((await rows()).map((row) => row["item"])).toEqual(["Lemon"]);
    undoFirst();
    expect((await rows()).map((row) => row["item"]).sort()).toEqual(["Eggs", "Flour", "Lemon"]);
  });
});

describe("the same food from two recipes", () => {
  const toRow = (row: Record<string, unknown>) => ({ ...row, isChecked: row["isChecked"] === 1 }) as unknown as GroceryItemRow;

  it.each<readonly [string[], string[], Array<[string, string]>]>([
    // one name inside the other is another food
    [["1 tsp salt"], ["1 cup unsalted butter"], [["Salt", "1 tsp"], ["Unsalted butter", "1 cup"]]],
    [["2 eggs"], ["1 eggplant"], [["Eggplant", "1"], ["Eggs", "2"]]],
    [["1 cup rice"], ["1 cup rice vinegar"], [["Rice", "1 cup"], ["Rice vinegar", "1 cup"]]],
    [["2 cups water"], ["1 watermelon"], [["Water", "2 cups"], ["Watermelon", "1"]]],
    [["1 cup milk"], ["1 can coconut milk"], [["Coconut milk", "1 can"], ["Milk", "1 cup"]]],
    [["1 lemon"], ["2 tbsp lemon juice", "1 tsp lemon zest"], [["Lemon", "1"], ["Lemon juice", "2 tbsp"], ["Lemon zest", "1 tsp"]]],
    [["1 tsp paprika"], ["2 tsp smoked paprika"], [["Paprika", "1 tsp"], ["Smoked paprika", "2 tsp"]]],
    [["Fresh"], ["1 cup flour", "2 eggs"], [["Eggs", "2"], ["Flour", "1 cup"], ["Fresh", ""]]],
    // the same food still merges, and no amount is lost from the total
    [["1 cup flour"], ["2 cups flour"], [["Flour", "3 cups"]]],
    [["2 tomatoes"], ["1 tomato"], [["Tomato", "3"]]],
    [["2 apples"], ["1 apple"], [["Apple", "3"]]],
    [["1 cup parmesan"], ["2 tbsp parmesean"], [["Parmesan", "1 cup + 2 tbsp"]]],
    [["1 lemon"], ["2 tbsp lemons"], [["Lemon", "1 + 2 tbsp"]]],
    [["1 inch piece fresh ginger"], ["2 tsp fresh ginger"], [["Fresh ginger", "2 tsp + 1 inch"]]],
    // amounts a line adds with "plus" stay apart, and a can keeps its size
    [["1 tablespoon plus 1 teaspoon baking powder"], ["2 cups flour"], [["Baking powder", "1 tbsp + 1 tsp"], ["Flour", "2 cups"]]],
    [["1 tablespoon plus 1 teaspoon baking powder"], ["1/2 tsp baking powder"], [["Baking powder", "1½ tbsp"]]],
    [["1 cup + 2 tbsp flour"], ["1 cup flour"], [["Flour", "2 cups + 2 tbsp"]]],
    [["1 can kidney beans (19 oz)"], ["1 can kidney beans (19 oz)"], [["Kidney beans", "2 cans (19 oz)"]]],
    [["1 (14 oz) can diced tomatoes"], ["2 cups flour"], [["Diced tomatoes", "1 can (14 oz)"], ["Flour", "2 cups"]]],
    [["2 cans (400g) chickpeas, drained"], ["1 can (400g) chickpeas"], [["Chickpeas", "3 cans (400g)"]]],
    [["1 can coconut milk"], ["1 can coconut milk"], [["Coconut milk", "2 cans"]]],
  ])("%j and %j", async (linesA, linesB, expected) => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "A", "A", linesA.map((item) => ({ item })));
    addRecipeIngredientsToList(db, classifyAisle, listId, "B", "B", linesB.map((item) => ({ item })));
    const merged = aggregateGroceryItems((await rows()).map(toRow), classifyAisle);
    const shown = merged.map((item): [string, string] => [item.displayName, item.totalQuantity]);
    expect(shown.sort(([a], [b]) => a.localeCompare(b))).toEqual(expected);
  });

  // Real lines that a cook shopping from the list read wrongly: another food merged in, an
  // amount lost, a name that is not the food, a total no one can measure.
  it.each<readonly [string, string[], string[], Array<[string, string]>]>([
    ["a dried or ground form is another thing to buy", ["1 tsp dried minced onion", "2 sprigs fresh thyme"],
      ["1 medium onion, diced", "1 tsp dried thyme"],
      [["Dried minced onion", "1 tsp"], ["Dried thyme", "1 tsp"], ["Fresh thyme", "2 sprigs"], ["Medium onion", "1"]]],
    ["ground ginger is no ginger root, ground chicken no chicken pieces", ["1 tsp ground ginger", "2 lb ground chicken"],
      ["1 tbsp fresh ginger, grated", "1 pound chicken, boneless and skinless, diced"],
      [["Chicken", "1 lb"], ["Fresh ginger", "1 tbsp"], ["Ground chicken", "2 lb"], ["Ground ginger", "1 tsp"]]],
    ["a spice usually bought ground is one item", ["1 tsp ground cumin"], ["1 tbsp cumin"], [["Cumin", "1 tbsp + 1 tsp"]]],
    ["the juice of a fruit buys the fruit", ["Juice of 1 orange"], ["3-4 tablespoons orange juice"],
      [["Orange", "1"], ["Orange juice", "4 tbsp"]]],
    ["halves of a fruit add up", ["Juice from 1/2 lime"], ["1 lime, cut into wedges", "Zest of 1/2 lime"], [["Lime", "2"]]],
    ["counts with counts, volumes with volumes", ["1 medium onion, diced", "1/2 cup chopped onion"], ["1 onion", "1 tsp onion"],
      [["Onion", "2 + ½ cup + 1 tsp"]]],
    ["spoons and sprigs", ["1/4 teaspoon thyme", "2 sprigs thyme", "1 tablespoon thyme"], ["1/4 teaspoon thyme", "2 sprigs thyme"],
      [["Thyme", "1 tbsp + ½ tsp + 4 sprigs"]]],
    ["an 'or' between describing words shares the noun", ["12 ounces cherry or grape tomatoes"], ["1 pound jumbo or larger shrimp"],
      [["Cherry tomatoes", "12 oz"], ["Jumbo shrimp", "1 lb"]]],
    ["a size belongs to the amount", ["1 ½-inch knob ginger", "One 1-Ib / 455g piece kabocha squash"], ["1 1-inch knob ginger"],
      [["Ginger", "1 knob (1-inch) + 1 knob (½-inch)"], ["Kabocha squash", "1 piece (1-Ib / 455g)"]]],
    ["a can's size belongs to the amount", ["1 15-ounce can black beans"], ["1  15-ounce can black beans  (rinsed, drained, and warmed)"],
      [["Black beans", "2 cans (15-ounce)"]]],
    ["words before a comma that only describe", ["1 pound boneless, skinless Chicken Thighs (about 4)"],
      ["6 large or 8 medium celery stalks, thinly sliced"], [["Boneless skinless Chicken Thighs", "1 lb"], ["Large celery", "6 stalks"]]],
    ["a total in the measures of a kitchen", ["4 cups olive oil"], ["1 tablespoon olive oil"], [["Olive oil", "4 cups + 1 tbsp"]]],
    ["a third of a cup and two spoons", ["1/3 cup water"], ["2 tablespoons water"], [["Water", "⅓ cup + 2 tbsp"]]],
    ["a pinch beside a spoon", ["a pinch of salt"], ["1 teaspoon salt"], [["Salt", "1 tsp + 1 pinch"]]],
    ["ounces grow into pounds", ["28 ounces crushed tomatoes"], ["14 ounces crushed tomatoes"], [["Crushed tomatoes", "2 lb + 10 oz"]]],
    // names that were no food, foods a line lost, and one food split by its spelling
    ["a colour offered with another shares the noun", ["1 teaspoon (2-3g) white or black pepper"],
      ["1 tablespoon red, white, and green colored nonpareils"],
      [["Red, white, and green colored nonpareils", "1 tbsp"], ["White pepper", "1 tsp"]]],
    ["no stray brackets or commas", ["Finely grated Parmesan Cheese (to taste, about 1/4 cup)", "1 lb Beef, "],
      ["1 1/4 cups all-purpose or plain flour, ((6.3oz | 180g))", "2 large heads romaine lettuce, (about 2 lb)",
        "1/4 cup finely grated Parmesan (about 1 oz))"],
      [["All-purpose flour", "1¼ cups"], ["Beef", "1 lb"], ["Finely grated Parmesan", "¼ cup"], ["Finely grated Parmesan Cheese", ""],
        ["Romaine lettuce", "2 heads"]]],
    ["'or to taste' is no part of the food", ["1 teaspoon(s) salt or to taste"], ["Salt to taste"], [["Salt", "1 tsp"]]],
    ["every food of a label line", ["To garnish: thyme sprigs, grated parmesan"],
      ["To serve: lots of pan-fried tofu cubes, almonds, scallions and chive flowers"],
      [["Almonds", ""], ["Chive flowers", ""], ["Grated parmesan", ""], ["Pan-fried tofu cubes", ""], ["Scallions", ""], ["Thyme sprigs", ""]]],
    ["a merge is named after the food, not one line's preparation", ["2 cups chopped pecans"], ["2 cups whole pecans"], [["Pecans", "4 cups"]]],
    ["names differing only in case, hyphens or spaces are one item", ["4 tablespoons Extra Virgin Olive Oil", "1 tbsp corn starch"],
      ["2 tbsp extra-virgin olive oil", "1 tsp Cornstarch"], [["Cornstarch", "1 tbsp + 1 tsp"], ["Extra Virgin Olive Oil", "¼ cup + 2 tbsp"]]],
    ["a decimal comma", ["1,3 kg hel kylling"], ["1,1 l Gemüsebouillon", "vanille-extract 1,5tl"],
      [["Gemüsebouillon", "1.1 L"], ["Hel kylling", "1.3 kg"], ["Vanille-extract", "1½ tl"]]],
  ])("%s", async (_why, linesA, linesB, expected) => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "A", "A", linesA.map((item) => ({ item })));
    addRecipeIngredientsToList(db, classifyAisle, listId, "B", "B", linesB.map((item) => ({ item })));
    const merged = aggregateGroceryItems((await rows()).map(toRow), classifyAisle);
    const shown = merged.map((item): [string, string] => [item.displayName, item.totalQuantity]);
    expect(shown.sort(([a], [b]) => a.localeCompare(b))).toEqual(expected);
  });

  it("adds no section header to the list", async () => {
    const { db, listId, rows } = await setup();
    addRecipeIngredientsToList(db, classifyAisle, listId, "A", "A", [
      { item: "For the batter:" }, { item: "1 cup flour" }, { item: "Sauce" }, { item: "  " }, { item: "2 tbsp soy sauce" },
      { item: "Special equipment:" }, { item: "Salt, to taste" },
    ]);
    expect((await rows()).map((row) => row["item"]).sort()).toEqual(["Flour", "Salt", "Soy sauce"]);
  });
});

describe("groceryLines", () => {
  it.each([
    ["For the batter:", false], ["Sauce", false], ["  Marinade:  ", false], ["GARNISH", false], ["", false], ["   ", false],
    ["1 cup flour", true], ["Salt, to taste", true], ["2 tbsp soy sauce", true], ["Sauce tomatoes", true], ["Juice of 1 lemon", true],
  ] as const)("%j is a grocery line: %s", (item, expected) => {
    expect(groceryLines([{ item }])).toHaveLength(expected ? 1 : 0);
  });
});

describe("saveIngredientMapping", () => {
  it("inserts a mapping once and then updates it; refuses an empty key", async () => {
    const { db, settle } = await setup();
    const mappings = async () => {
      await settle();
      return toIngredientMappings(await db.loadQuery(ingredientMappingsQuery(db)));
    };
    saveIngredientMapping(db, await mappings(), "Eggs", "Breads");
    saveIngredientMapping(db, await mappings(), "egg", "Snacks");
    const stored = await mappings();
    expect([...stored.values()].map(({ normalizedName, displayName, aisle }) => [normalizedName, displayName, aisle]))
      .toEqual([["egg", "egg", "Snacks"]]);

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    saveIngredientMapping(db, stored, "fresh", "Produce");
    expect(error).toHaveBeenCalledWith("Failed to create ingredient mapping: invalid input");
    expect((await mappings()).size).toBe(1);
    error.mockRestore();
  });

  it("keeps a choice for a food in another form apart, leaving the plain key's choice as it was", async () => {
    const { db, settle } = await setup();
    const mappings = async () => {
      await settle();
      return toIngredientMappings(await db.loadQuery(ingredientMappingsQuery(db)));
    };
    saveIngredientMapping(db, await mappings(), "Thyme", "Produce");
    saveIngredientMapping(db, await mappings(), "Dried thyme", "Spices and Seasonings");
    const stored = await mappings();
    expect([...stored.values()].map(({ normalizedName, aisle }) => [normalizedName, aisle]).sort())
      .toEqual([["thyme (dried)", "Spices and Seasonings"], ["thyme", "Produce"]]);
    expect([aisleFromMappings(stored, "Fresh thyme"), aisleFromMappings(stored, "Dried thyme")])
      .toEqual(["Produce", "Spices and Seasonings"]);
  });
});

describe("aisle choices and spellings", () => {
  it("files a name under the choice stored for the same name spelt with other hyphens or spaces; stored keys still match", async () => {
    const { db, settle } = await setup();
    const mappings = async () => {
      await settle();
      return toIngredientMappings(await db.loadQuery(ingredientMappingsQuery(db)));
    };
    saveIngredientMapping(db, await mappings(), "Extra-virgin olive oil", "Snacks");
    saveIngredientMapping(db, await mappings(), "Corn starch", "Beverages");
    const stored = await mappings();
    expect([...stored.keys()].sort()).toEqual(["corn starch", "extra-virgin oil olive"]);
    expect(["Extra-virgin olive oil", "Extra Virgin Olive Oil", "extra virgin olive oils", "Cornstarch", "corn starch", "Olive oil"]
      .map((name) => aisleFromMappings(stored, name)))
      .toEqual(["Snacks", "Snacks", "Snacks", "Beverages", "Beverages", "Oils and Dressings"]);
  });
});

describe("ensureDefaultGroceryList", () => {
  it("makes exactly one \"Groceries\" list however often it is asked at once, and none when a list exists", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const locks = createLocksFallback();
    await Promise.all([1, 2, 3].map(() => ensureDefaultGroceryList(store.db, locks)));
    await ensureDefaultGroceryList(store.db, locks);
    const lists = await store.db.loadQuery(groceryListsQuery(store.db));
    expect(lists.map((list) => list["name"])).toEqual(["Groceries"]);
  });
});
