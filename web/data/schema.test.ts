import { describe, expect, it } from "vitest";
import { createWriteType } from "../store";
import { asRecipeId, databaseSchema, parseImageId } from "./schema";
import { defaultAisles, mealTypes, menuCourses } from "./vocabularies";

const insert = (table: keyof typeof databaseSchema, values: unknown) =>
  createWriteType(databaseSchema[table], "insert").fromUnknown(values);

const validId = "AAAAAAAAAAAAAAAAAAAAAA";

describe("databaseSchema", () => {
  it("declares the sixteen tables in order with id first, then this device's own", () => {
    expect(Object.keys(databaseSchema)).toEqual([
      "images", "recipes", "ingredients", "recipeTags", "groceryLists", "groceryItems",
      "ingredientMappings", "aisleConfigs", "mealPlans", "mealPlanItems", "menus", "menuItems",
      "collections", "collectionItems", "categories", "recipeCategories", "_importRuns",
    ]);
    for (const table of Object.values(databaseSchema)) expect(Object.keys(table)[0]).toBe("id");
  });

  it.each([
    ["", "MinLength"],
    ["x".repeat(1000), null],
    ["x".repeat(1001), "MaxLength"],
  ])("a recipe title of %#: %s", (title, errorType) => {
    const result = insert("recipes", { title, method: "", rating: 0 });
    if (errorType === null) expect(result.ok).toBe(true);
    else expect(JSON.stringify(result)).toContain(`"type":"${errorType}"`);
  });

  it("names the table of a bad recipe id", () => {
    const result = insert("ingredients", { recipeId: "nope", item: "1 egg" });
    expect(result.ok).toBe(false);
    expect(JSON.stringify(result)).toContain(JSON.stringify({ type: "TableId", value: "nope", table: "Recipe" }));
  });

  it("lets a grocery item leave out its nullable columns but not isChecked", () => {
    const base = { groceryListId: validId, item: "milk" };
    expect(insert("groceryItems", { ...base, isChecked: 0 }).ok).toBe(true);
    expect(insert("groceryItems", base).ok).toBe(false);
  });

  it("tests ids only where asked to", () => {
    const short = "A".repeat(21);
    expect(() => parseImageId(short)).toThrow("getOrThrow");
    expect(asRecipeId(short)).toBe(short);
    expect(parseImageId(validId)).toBe(validId);
  });
});

describe("vocabularies", () => {
  it("keeps the catch-all aisle last at 99", () => {
    expect(defaultAisles).toHaveLength(26);
    expect(defaultAisles.at(-1)).toEqual({ name: "Miscellaneous", sortOrder: 99 });
    expect(defaultAisles[24]).toEqual({ name: "Frozen Foods", sortOrder: 25 });
    expect(mealTypes).toEqual(["breakfast", "lunch", "dinner", "snack"]);
    expect(menuCourses).toHaveLength(8);
  });
});
