/**
 * Recipe operations against the real store and worker code over an
 * in-memory database: what the detail query lists and in which order, the
 * id list, creating, and what a delete reaches.
 */
import { describe, expect, it } from "vitest";
import { createMemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";
import { toRecipeDetail } from "../../web/data/recipeDetail";
import { createRecipe, deleteRecipe, updateRecipe } from "../../web/data/recipeOperations";
import { recipeDetailQuery, recipeIdsQuery } from "../../web/data/recipeQueries";
import { asRecipeId, type RecipeId } from "../../web/data/schema";

const setup = async () => {
  const store = createMemoryAppDatabase();
  await store.settle();
  const { db, live } = store;
  const idOf = (result: { ok: boolean; value?: { id: string } }) => asRecipeId(result.value!.id);
  const addRecipe = (title: string) => idOf(db.insert("recipes", { title, method: "", rating: 0 }));
  const detail = (id: RecipeId) => {
    const rows = live(recipeDetailQuery(db, id));
    return () => toRecipeDetail(rows()[0]);
  };
  return { ...store, addRecipe, detail };
};

describe("recipe detail", () => {
  it("lists live pictures by sortOrder (none first), then creation; lines and tags by creation", async () => {
    const { db, settle, advanceClock, addRecipe, detail } = await setup();
    const id = addRecipe("Soup");
    const other = addRecipe("Salad");
    await settle();
    const picture = (image: string | null, sortOrder: number | null, relationId: string = id, relation = "recipes") => {
      advanceClock(5);
      const result = db.insert("images", { relation, relationId, image: image as string, sortOrder });
      return result.ok ? result.value.id : null;
    };
    // Each written in its own task, so creation times differ.
    for (const [image, sortOrder] of [["two", 2], ["none", null], ["one", 1], ["tie-a", 5], ["tie-b", 5]] as const) {
      picture(image, sortOrder);
      await settle();
    }
    const gone = picture("gone", 0);
    picture("other recipe", 0, other);
    picture("other relation", 0, id, "menus");
    for (const item of ["2 eggs", "1 onion"]) {
      advanceClock(5);
      db.insert("ingredients", { recipeId: id, item });
      await settle();
    }
    db.insert("recipeTags", { recipeId: id, tag: "Dinner" });
    await settle();
    db.update("images", { id: gone as never, isDeleted: 1 });

    const read = detail(id);
    await settle();
    const recipe = read()!;
    expect(recipe.images.map((p) => p.image)).toEqual(["none", "one", "two", "tie-a", "tie-b"]);
    expect(recipe.images[0]).toEqual({ image: "none", id: expect.any(String), sortOrder: null });
    expect(recipe.ingredients.map((line) => line.item)).toEqual(["2 eggs", "1 onion"]);
    expect(recipe.tags).toEqual([{ tag: "Dinner", id: expect.any(String), position: null }]);
    expect(recipe).toMatchObject({ id, title: "Soup", method: "", rating: 0, description: null });
    expect(recipe.isDeleted).not.toBe(1);
  });

  it("gives three empty lists for a bare recipe, null once deleted, and the recipe again once restored", async () => {
    const { db, settle, addRecipe, detail } = await setup();
    const id = addRecipe("Toast");
    const read = detail(id);
    await settle();
    expect(read()).toMatchObject({ title: "Toast", images: [], ingredients: [], tags: [] });

    db.update("recipes", { id, isDeleted: 1 });
    await settle();
    expect(read()).toBeNull();
    db.update("recipes", { id, isDeleted: 0 });
    await settle();
    expect(read()?.title).toBe("Toast");
    expect(detail(asRecipeId("AAAAAAAAAAAAAAAAAAAAAA"))()).toBeNull();
  });

  it("gives the same query for the same id", async () => {
    const { db } = await setup();
    const id = asRecipeId("AAAAAAAAAAAAAAAAAAAAAA");
    expect(recipeDetailQuery(db, id)).toBe(recipeDetailQuery(db, id));
  });
});

describe("recipe ids", () => {
  it("lists live recipes in SQLite's text order, capitals first", async () => {
    const { db, settle, addRecipe, live } = await setup();
    const ids = live(recipeIdsQuery(db));
    const apple = addRecipe("apple pie");
    const zucchini = addRecipe("Zucchini bread");
    const bread = addRecipe("Bread");
    const deleted = addRecipe("Aaa deleted");
    await settle();
    db.update("recipes", { id: deleted, isDeleted: 1 });
    await settle();
    expect(ids().map((row) => row["id"])).toEqual([bread, zucchini, apple]);
  });
});

describe("creating and changing a recipe", () => {
  it("creates New Recipe with an empty method and rating 0, and writes changes", async () => {
    const { db, settle, detail } = await setup();
    const id = createRecipe(db);
    const read = detail(id);
    await settle();
    expect(read()).toMatchObject({ id, title: "New Recipe", method: "", rating: 0 });
    updateRecipe(db, id, { title: "Pancakes", rating: 8 });
    await settle();
    expect(read()).toMatchObject({ title: "Pancakes", rating: 8 });
  });

  it("sends no invalid change, so the rest of its task is stored; the result says why", async () => {
    const { db, settle, detail } = await setup();
    const id = createRecipe(db);
    const read = detail(id);
    await settle();
    updateRecipe(db, id, { rating: 3 });
    expect(updateRecipe(db, id, { title: "" }).ok).toBe(false);
    expect(updateRecipe(db, id, { method: "x".repeat(700_000) })).toMatchObject({ ok: false, error: { type: "ValidMutationSize" } });
    updateRecipe(db, id, { description: "Fluffy" });
    await settle();
    expect(read()).toMatchObject({ title: "New Recipe", rating: 3, method: "", description: "Fluffy" });
  });

  it("raises when the store refuses the new recipe", () => {
    const refusing = { insert: () => ({ ok: false, error: { type: "SqliteError" } }) } as never;
    expect(() => createRecipe(refusing)).toThrow("Failed to create recipe");
  });
});

describe("deleting a recipe", () => {
  it("soft-deletes the recipe and its plan, menu and collection entries, nothing else", async () => {
    const { db, settle, sql, addRecipe } = await setup();
    const id = addRecipe("Chili");
    const kept = addRecipe("Rice");
    const plan = db.insert("mealPlans", { name: "May", startDate: "2026-05-01", endDate: "2026-05-31" });
    const menu = db.insert("menus", { name: "Party" });
    const collection = db.insert("collections", { name: "Best", isSmart: 0 });
    const planId = plan.ok ? plan.value.id : "";
    const menuId = menu.ok ? menu.value.id : "";
    const collectionId = collection.ok ? collection.value.id : "";
    const planned = (recipeId: RecipeId, date: string) =>
      db.insert("mealPlanItems", { mealPlanId: planId as never, recipeId, date, mealType: "dinner" });
    planned(id, "2026-05-01");
    planned(id, "2026-05-02");
    planned(kept, "2026-05-03");
    db.insert("menuItems", { menuId: menuId as never, recipeId: id, course: "Main" });
    db.insert("collectionItems", { collectionId: collectionId as never, recipeId: id });
    db.insert("ingredients", { recipeId: id, item: "1 can beans" });
    db.insert("recipeTags", { recipeId: id, tag: "Spicy" });
    db.insert("images", { relation: "recipes", relationId: id, image: "data:x", sortOrder: null });
    db.insert("groceryItems", { groceryListId: "AAAAAAAAAAAAAAAAAAAAAA" as never, item: "beans", isChecked: 0, recipeId: id });
    await settle();

    const undo = await deleteRecipe(db, id);
    await settle();

    const deletedFlags = (table: string) =>
      sql(`select "recipeId", "isDeleted" from "${table}" order by "createdAt", "recipeId"`).map((row) => [
        row["recipeId"] === id ? "chili" : "other",
        row["isDeleted"] === 1 ? 1 : 0,
      ]);
    expect(sql(`select "title" from "recipes" where "isDeleted" is 1`)).toEqual([{ title: "Chili" }]);
    expect(deletedFlags("mealPlanItems").sort()).toEqual([["chili", 1], ["chili", 1], ["other", 0]]);
    expect(deletedFlags("menuItems")).toEqual([["chili", 1]]);
    expect(deletedFlags("collectionItems")).toEqual([["chili", 1]]);
    for (const table of ["ingredients", "recipeTags", "groceryItems"]) expect(deletedFlags(table)).toEqual([["chili", 0]]);
    expect(sql(`select count(*) as n from "images" where "isDeleted" is not 1`)).toEqual([{ n: 1 }]);

    // Undone, the recipe and the entries it took are back; the other day's entry was never touched.
    undo();
    await settle();
    expect(sql(`select "title" from "recipes" where "isDeleted" is 1`)).toEqual([]);
    for (const table of ["mealPlanItems", "menuItems", "collectionItems"])
      expect(deletedFlags(table).filter(([, deleted]) => deleted === 1)).toEqual([]);
  });
});

describe("undoing a recipe's delete", () => {
  it("puts back exactly the entries that went with it, not those the cook had removed before", async () => {
    const { db, settle, sql, addRecipe } = await setup();
    const id = addRecipe("Chili");
    const plan = db.insert("mealPlans", { name: "May", startDate: "2026-05-01", endDate: "2026-05-31" });
    const menu = db.insert("menus", { name: "Party" });
    const planId = (plan.ok ? plan.value.id : "") as never;
    const menuId = (menu.ok ? menu.value.id : "") as never;
    const idOf = (result: { ok: boolean; value?: { id: string } }) => result.value!.id;
    const entries = {
      kept: [
        idOf(db.insert("mealPlanItems", { mealPlanId: planId, recipeId: id, date: "2026-05-01", mealType: "dinner" })),
        idOf(db.insert("menuItems", { menuId, recipeId: id, course: "Main" })),
      ],
      removed: [
        idOf(db.insert("mealPlanItems", { mealPlanId: planId, recipeId: id, date: "2026-05-02", mealType: "lunch" })),
        idOf(db.insert("menuItems", { menuId, recipeId: id, course: "Side" })),
      ],
    };
    await settle();
    // The cook takes one day's entry off the plan and one course off the menu, then deletes the recipe.
    db.update("mealPlanItems", { id: entries.removed[0] as never, isDeleted: 1 });
    db.update("menuItems", { id: entries.removed[1] as never, isDeleted: 1 });
    await settle();
    const undo = await deleteRecipe(db, id);
    await settle();
    const live = () =>
      sql(`select id from mealPlanItems where isDeleted is not 1 union all select id from menuItems where isDeleted is not 1`).map((row) => row["id"]);
    expect(live()).toEqual([]);

    undo();
    await settle();
    expect(live().sort()).toEqual([...entries.kept].sort());
    expect(sql(`select count(*) as n from recipes where isDeleted is not 1`)).toEqual([{ n: 1 }]);

    // Once more, after the undo: the day's entry taken off since stays off.
    db.update("mealPlanItems", { id: entries.kept[0] as never, isDeleted: 1 });
    await settle();
    const undoAgain = await deleteRecipe(db, id);
    await settle();
    expect(live()).toEqual([]);
    undoAgain();
    await settle();
    expect(live()).toEqual([entries.kept[1]]);
  });
});
