import { describe, expect, it } from "vitest";
import { classifyAisle } from "./aisles";
import { aggregateGroceryItems, groupByAisle, renamedItemText, type GroceryItemRow } from "./mergedView";

let next = 0;
const row = (item: string, fields: Partial<GroceryItemRow> = {}): GroceryItemRow => ({
  id: `row-${next++}`, item, normalizedItem: null, quantity: null, unit: null, amount: null,
  aisle: null, isChecked: false, recipeId: null, recipeName: null, ...fields,
});
const fromRecipe = (item: string, amount: string, unit: string, recipeId: string, aisle = "Baking Goods") =>
  row(item, { amount, unit, quantity: `${amount} ${unit}`, recipeId, recipeName: recipeId, aisle });

describe("aggregateGroceryItems", () => {
  it("sums like rows from several recipes and keeps every row as a source", () => {
    const [flour] = aggregateGroceryItems(
      [fromRecipe("flour", "1", "cup", "A"), fromRecipe("flour", "2", "cup", "B")], classifyAisle);
    expect(flour).toMatchObject({ displayName: "flour", totalQuantity: "3 cups", aisle: "Baking Goods" });
    expect(flour!.sources.map((source) => source.recipeId)).toEqual(["A", "B"]);
  });

  it("merges a hand-typed line with a recipe's line and names it after the food of the first row", () => {
    const merged = aggregateGroceryItems(
      [row("2 cups flour", { aisle: "Baking Goods" }), fromRecipe("flour", "1", "cup", "A")], classifyAisle);
    expect(merged).toHaveLength(1);
    expect(merged[0]).toMatchObject({ displayName: "Flour", totalQuantity: "3 cups" });
  });

  // The shown name is the food's, never an amount typed with it.
  // Rows come in the stored order, by aisle and then by text, so typed amounts come first.
  it.each<readonly [string, string, string, GroceryItemRow[]]>([
    ["'6 large eggs' with typed '12 large eggs' and '2 eggs'", "Large eggs", "20",
      [row("12 large eggs", { aisle: "Dairy" }), row("2 eggs", { aisle: "Dairy" }), fromRecipe("Large eggs", "6", "", "A", "Dairy")]],
    ["typed '3 eggs' and 'large eggs'", "Eggs", "3",
      [row("3 eggs", { aisle: "Dairy" }), row("large eggs", { aisle: "Dairy" })]],
    ["typed '1 tbsp + 1 tsp baking powder'", "Baking powder", "1 tbsp + 1 tsp",
      [row("1 tbsp + 1 tsp baking powder", { aisle: "Baking Goods" })]],
    ["typed '1 can kidney beans (19 oz)'", "Kidney beans", "1 can (19 oz)",
      [row("1 can kidney beans (19 oz)", { aisle: "Canned Goods" })]],
    ["typed 'a pinch of salt'", "Salt", "1 pinch",
      [row("a pinch of salt", { aisle: "Spices and Seasonings" })]],
    // cans of other sizes, or of no size, are counted apart
    ["cans of 14 oz, 28 oz and no size", "Diced tomatoes", "1 can (28 oz) + 1 can (14 oz) + 1 can",
      [row("Diced tomatoes", { amount: "1", unit: "can", quantity: "1 can (14 oz)", aisle: "Canned Goods" }),
      row("Diced tomatoes", { amount: "1", unit: "can", quantity: "1 can (28 oz)", aisle: "Canned Goods" }),
      row("Diced tomatoes", { amount: "1", unit: "can", quantity: "1 can", aisle: "Canned Goods" })]],
    // names that carry no amount stay as typed
    ["typed 'salt to taste'", "salt to taste", "",
      [row("salt to taste", { aisle: "Spices and Seasonings" })]],
    // a line that uses part of a fruit buys the fruit
    ["typed 'Juice of 1 lemon'", "Lemon", "1",
      [row("Juice of 1 lemon", { aisle: "Produce" })]],
    ["typed '2 cups milk' and twice 'milk'", "milk", "2 cups",
      [row("2 cups milk", { aisle: "Dairy" }), row("milk", { aisle: "Dairy" }), row("milk", { aisle: "Dairy" })]],
  ])("%s is shown as %j (%j)", (_rows, name, quantity, rows) => {
    const merged = aggregateGroceryItems(rows, classifyAisle);
    expect(merged.map((item) => [item.displayName, item.totalQuantity])).toEqual([[name, quantity]]);
  });

  it.each<readonly [string, string | null, string, string]>([
    ["12 large eggs", null, "Free-range eggs", "12 Free-range eggs"],
    ["2 cups flour, sifted", null, "Bread flour", "2 cups Bread flour, sifted"],
    ["1 can kidney beans (19 oz)", null, "Red beans", "1 can Red beans (19 oz)"],
    ["milk", null, "Oat milk", "Oat milk"],
    ["Large eggs", "6", "Eggs", "Eggs"],
  ])("renaming %j (stored amount %j) to %j writes %j", (item, quantity, name, written) => {
    expect(renamedItemText({ item, quantity }, name)).toBe(written);
  });

  it.each([
    [["onion", "onions", "onion"], "onion"],
    [["onions", "onion", "onion"], "onion"],
    [["onions", "onion"], "onions"],
  ])("picks the most common text of %j", (texts, name) => {
    const merged = aggregateGroceryItems(texts.map((text) => row(text, { aisle: "Produce" })), classifyAisle);
    expect(merged.map((item) => item.displayName)).toEqual([name]);
  });

  it("files a group under its first row's aisle, else resolves one; no quantity shows empty", () => {
    const merged = aggregateGroceryItems(
      [row("basil", { aisle: "Produce" }), row("basil", { aisle: "Spices and Seasonings" }), row("eggs")],
      (name) => `resolved ${name}`);
    expect(merged.map((item) => [item.displayName, item.aisle, item.totalQuantity])).toEqual([
      ["basil", "Produce", ""],
      ["eggs", "resolved eggs", ""],
    ]);
  });
});

describe("groupByAisle", () => {
  it("orders aisles as the shop does, unknown ones last, and counts rows", () => {
    const merged = aggregateGroceryItems([
      row("my thing", { aisle: "Zed's shelf" }),
      row("salt", { aisle: "Spices and Seasonings", isChecked: true }),
      row("flour", { aisle: "Baking Goods", isChecked: true }),
      row("flour", { aisle: "Baking Goods", isChecked: true }),
      row("milk", { aisle: "Dairy" }),
      row("milk", { aisle: "Dairy", isChecked: true }),
      row("apples", { aisle: "Produce" }),
    ], classifyAisle);
    const view = groupByAisle(merged);
    expect(view.sortedAisles).toEqual(["Produce", "Dairy", "Baking Goods", "Spices and Seasonings", "Zed's shelf"]);
    // a partly ticked item does not count its ticked row
    expect([view.totalItems, view.checkedItems]).toEqual([7, 3]);
  });

  it("gives nothing for an empty list", () => {
    expect(groupByAisle([])).toEqual({ itemsByAisle: new Map(), sortedAisles: [], totalItems: 0, checkedItems: 0 });
  });
});
