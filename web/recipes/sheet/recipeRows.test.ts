import { describe, expect, it } from "vitest";
import { createRecipe } from "../../data";
import { createMemoryAppDatabase } from "../../data/memoryAppDatabase.testing";
import { createImage } from "../pictures/imageOperations";
import { recipeImagesQuery } from "../../pictures/imageQueries";
import type { StoredLine } from "./ingredientLines";
import { createRecipeTag, recipeIngredientRowsQuery, saveIngredientLinesTo } from "./recipeRows";

describe("a recipe's rows on the store", () => {
  it("keeps the rows of moved lines in their new order, a changed line in its place, and lines as typed", async () => {
    const { db, settle, advanceClock } = createMemoryAppDatabase();
    const recipeId = createRecipe(db);
    const rows = async () => {
      await settle();
      return (await db.loadQuery(recipeIngredientRowsQuery(db, recipeId))) as unknown as Array<{ id: string; item: string }>;
    };
    const idOf = (list: ReadonlyArray<{ id: string; item: string }>, item: string) => list.find((row) => row.item === item)!.id;
    saveIngredientLinesTo(db, recipeId, [], ["2 eggs", " 2 eggs", "", "salt & <pepper>", "z", "a", "m"], []);
    const first = await rows();
    // Saved together, read back in the order typed.
    expect(first.map((row) => row.item)).toEqual(["2 eggs", "salt & <pepper>", "z", "a", "m"]);

    advanceClock(1000);
    const reversed = ["m", "a", "z", "salt & <pepper>", "2 eggs"];
    saveIngredientLinesTo(db, recipeId, first, reversed, first);
    const moved = await rows();
    expect(moved.map((row) => row.item)).toEqual(reversed);
    expect(moved.map((row) => row.id)).toEqual(reversed.map((item) => idOf(first, item)));

    advanceClock(1000);
    saveIngredientLinesTo(db, recipeId, moved, ["m", "a", "z", "salt & <pepper>", "3 eggs"], moved);
    const changed = await rows();
    expect(changed.map((row) => row.item)).toEqual(["m", "a", "z", "salt & <pepper>", "3 eggs"]);
    expect(changed.slice(0, 4)).toEqual(moved.slice(0, 4).map(({ id, item }) => expect.objectContaining({ id, item })));

    advanceClock(1000);
    saveIngredientLinesTo(db, recipeId, changed, ["4 eggs", "m", "a", "z", "salt & <pepper>"], changed);
    expect((await rows()).map((row) => row.item)).toEqual(["4 eggs", "m", "a", "z", "salt & <pepper>"]);
  });

  it("saves again, before the last save is read back, from the lines and rows it gave: nothing added twice, its move kept", async () => {
    const { db, settle } = createMemoryAppDatabase();
    const recipeId = createRecipe(db);
    const stored = async () => (await db.loadQuery(recipeIngredientRowsQuery(db, recipeId))) as unknown as StoredLine[];
    const first = saveIngredientLinesTo(db, recipeId, [], ["2 eggs", "milk", "flour"], []);
    await settle();
    const rows = await stored();
    expect(first).toEqual({ lines: rows.map(({ id, item }) => ({ id, item })), rows });
    // Moved to the top and a line added; then, before that is read back, another line.
    const second = saveIngredientLinesTo(db, recipeId, first.lines, ["flour", "2 eggs", "milk", "salt"], rows);
    const third = saveIngredientLinesTo(db, recipeId, second.lines, ["flour", "2 eggs", "milk", "salt", "pepper"], second.rows!);
    await settle();
    expect((await stored()).map((row) => row.item)).toEqual(["flour", "2 eggs", "milk", "salt", "pepper"]);
    expect(third.rows!.map((row) => [row.item, row.position])).toEqual([["flour", 0], ["2 eggs", 1], ["milk", 2], ["salt", 3], ["pepper", 4]]);
    expect(saveIngredientLinesTo(db, recipeId, third.lines, ["flour", "2 eggs", "milk", "salt", "pepper"], await stored()).rows).toBeNull();
  });

  // Tags a, b and c shown with these stored positions; "d" is added after them.
  it.each([
    ["at their index", [0, 1, 2], []],
    ["each one place on", [1, 2, 3], [0, 1, 2]],
    ["each one place back", [-1, 0, 1], [0, 1, 2]],
    ["one of them one place on", [0, 2, 2], [1]],
    ["one of them one place back", [0, 1, 1], [2]],
  ])("adding a tag after tags %s writes the new tag and only the shown tags not at their index", (_name, positions, moved) => {
    const writes: unknown[] = [];
    const recorder = {
      insert: (table: string, values: object) => (writes.push(["insert", table, values]), { ok: true, value: { id: `${"N".repeat(21)}A` } }),
      update: (table: string, values: object) => (writes.push(["update", table, values]), { ok: true }),
      createQuery: () => "",
    } as unknown as Parameters<typeof createRecipeTag>[0];
    const idOf = (index: number) => `${"abc"[index]!.repeat(21)}A`;
    const recipeId = `${"R".repeat(21)}A`;
    createRecipeTag(recorder, recipeId, "d", 3, positions.map((position, i) => ({ id: idOf(i), position })));
    expect(writes).toEqual([
      ["insert", "recipeTags", { recipeId, tag: "d", position: 3 }],
      ...moved.map((index) => ["update", "recipeTags", { id: idOf(index), position: index }]),
    ]);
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
