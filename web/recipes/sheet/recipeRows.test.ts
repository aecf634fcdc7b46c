import { describe, expect, it } from "vitest";
import { createRecipe } from "../../data";
import { createMemoryAppDatabase } from "../../data/memoryAppDatabase.testing";
import { createImage } from "../pictures/imageOperations";
import { recipeImagesQuery } from "../../pictures/imageQueries";
import { createRecipeTag, recipeIngredientRowsQuery, saveIngredientLinesTo } from "./recipeRows";

describe("a recipe's rows on the store", () => {
  it("keeps the rows of moved lines, stores new lines after them and lines as typed", async () => {
    const { db, settle, advanceClock } = createMemoryAppDatabase();
    const recipeId = createRecipe(db);
    const rows = async () => {
      await settle();
      return (await db.loadQuery(recipeIngredientRowsQuery(db, recipeId))) as unknown as Array<{ id: string; item: string }>;
    };
    await saveIngredientLinesTo(db, recipeId, [], ["2 eggs", " 2 eggs", "", "salt & <pepper>", "z", "a", "m"]);
    const first = await rows();
    // Saved together, read back in the order typed.
    expect(first.map((row) => row.item)).toEqual(["2 eggs", "salt & <pepper>", "z", "a", "m"]);

    advanceClock(1000);
    await saveIngredientLinesTo(db, recipeId, first, ["m", "a", "z", "salt & <pepper>", "2 eggs"]);
    expect(await rows()).toEqual(first);

    advanceClock(1000);
    await saveIngredientLinesTo(db, recipeId, first, ["3 eggs", "salt & <pepper>", "z", "a", "m"]);
    const changed = await rows();
    expect(changed.map((row) => row.item)).toEqual(["salt & <pepper>", "z", "a", "m", "3 eggs"]);
    expect(changed[0]!.id).toBe(first[1]!.id);
  });

  it("refuses tags and pictures that fail their types", () => {
    const { db } = createMemoryAppDatabase();
    const recipeId = createRecipe(db);
    expect(() => createRecipeTag(db, recipeId, "")).toThrow("Invalid recipe tag data");
    expect(() => createRecipeTag(db, "not an id", "soup")).toThrow("Invalid recipe tag data");
    expect(() => createImage(db, "recipes", "", "data:")).toThrow("Invalid image data");
    expect(createRecipeTag(db, recipeId, "Soup")).toMatch(/^[\w-]{22}$/);
  });

  it("orders pictures by sort order, none first, then by creation", async () => {
    const { db, settle, advanceClock } = createMemoryAppDatabase();
    const recipeId = createRecipe(db);
    for (const [image, sortOrder] of [["two", 2], ["none", null], ["one", 1], ["one again", 1]] as const) {
      db.insert("images", { relation: "recipes", relationId: recipeId, image, sortOrder });
      await settle();
      advanceClock(1000);
    }
    const rows = await db.loadQuery(recipeImagesQuery(db, recipeId));
    expect(rows.map((row) => row["image"])).toEqual(["none", "one", "one again", "two"]);
  });
});
