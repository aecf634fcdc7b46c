import { describe, expect, it } from "vitest";
import { classifyAisle } from "./aisles";
import { aggregateGroceryItems, groupByAisle, type GroceryItemRow } from "./mergedView";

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

  it("merges a hand-typed line with a recipe's line and names it after the first row", () => {
    const merged = aggregateGroceryItems(
      [row("2 cups flour", { aisle: "Baking Goods" }), fromRecipe("flour", "1", "cup", "A")], classifyAisle);
    expect(merged).toHaveLength(1);
    expect(merged[0]).toMatchObject({ displayName: "2 cups flour", totalQuantity: "3 cups" });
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
