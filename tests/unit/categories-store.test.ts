/**
 * Category queries and operations against the real store and worker code
 * over an in-memory database: order, what deleting leaves, recipe links.
 */
import { describe, expect, it } from "vitest";
import { createMemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";
import { asCategoryId, asRecipeId } from "../../web/data/schema";
import { categoriesQuery, recipeCategoryLinksQuery, recipeIdsInCategoryQuery } from "../../web/categories/categoryQueries";
import {
  createCategory,
  deleteCategory,
  distinctCategoryNames,
  findOrCreateCategories,
  linkRecipeToCategory,
  unlinkRecipeFromCategory,
} from "../../web/categories/categoryOperations";
import { buildCategoryTree, toCategory, type CategoryNode, type CategoryRow } from "../../web/categories/categoryTree";

const setup = async () => {
  const store = createMemoryAppDatabase();
  await store.settle();
  const { db, live } = store;
  const categories = live(categoriesQuery(db));
  const tree = () => buildCategoryTree(categories().map((row) => toCategory(row as unknown as CategoryRow)));
  return { ...store, categories, tree };
};

const names = (nodes: ReadonlyArray<CategoryNode>): unknown[] =>
  nodes.flatMap((node) => (node.children.length ? [node.name, names(node.children)] : [node.name]));

describe("categories in the store", () => {
  it("lists by sortOrder, then name with capitals first; deleting a parent lifts its children to the root", async () => {
    const { db, settle, categories, tree } = await setup();
    const soups = createCategory(db, "Soups");
    createCategory(db, "cakes");
    createCategory(db, "Broths", soups);
    const first = db.insert("categories", { name: "zz pinned", sortOrder: "1" });
    expect(first.ok).toBe(true);
    await settle();
    expect(categories().map((row) => row["name"])).toEqual(["Broths", "Soups", "cakes", "zz pinned"]);
    expect(names(tree())).toEqual(["Soups", ["Broths"], "cakes", "zz pinned"]);

    deleteCategory(db, soups);
    await settle();
    expect(names(tree())).toEqual(["Broths", "cakes", "zz pinned"]);
    expect(categories().find((row) => row["name"] === "Broths")?.["parentId"]).toBe(soups);
  });

  it.each(["", "x".repeat(1001)])("a name of %j throws before anything is written", async (name) => {
    const { db, settle, categories } = await setup();
    expect(() => createCategory(db, name)).toThrow(/Invalid category name/);
    await settle();
    expect(categories()).toEqual([]);
  });

  it("gives the live recipe links of a category", async () => {
    const { db, settle, live } = await setup();
    const category = createCategory(db, "Soups");
    const recipe = (title: string) => asRecipeId((db.insert("recipes", { title, method: "", rating: 0 }) as { value: { id: string } }).value.id);
    const [a, b, c] = [recipe("A"), recipe("B"), recipe("C")];
    db.insert("recipeCategories", { recipeId: a, categoryId: category });
    db.insert("recipeCategories", { recipeId: c, categoryId: createCategory(db, "Salads") });
    const gone = db.insert("recipeCategories", { recipeId: b, categoryId: category });
    await settle();
    db.update("recipeCategories", { id: (gone as { value: { id: string } }).value.id as never, isDeleted: 1 });
    await settle();
    const ids = live(recipeIdsInCategoryQuery(db, category));
    const none = live(recipeIdsInCategoryQuery(db, asCategoryId("")));
    await settle();
    expect(ids().map((row) => row["recipeId"])).toEqual([a]);
    expect(none()).toEqual([]);
  });

  it("puts a recipe in two categories and takes it out of one", async () => {
    const { db, settle, live } = await setup();
    const recipe = asRecipeId((db.insert("recipes", { title: "Minestrone", method: "", rating: 0 }) as { value: { id: string } }).value.id);
    const soups = createCategory(db, "Soups");
    const quick = createCategory(db, "Quick");
    linkRecipeToCategory(db, recipe, soups);
    linkRecipeToCategory(db, recipe, quick);
    const inSoups = live(recipeIdsInCategoryQuery(db, soups));
    const inQuick = live(recipeIdsInCategoryQuery(db, quick));
    const links = live(recipeCategoryLinksQuery(db, recipe));
    await settle();
    // Both links are made in one task, so they may share their creation time: compared as a set.
    expect([inSoups().length, inQuick().length, links().map((row) => row["categoryId"]).sort()]).toEqual([1, 1, [soups, quick].sort()]);
    unlinkRecipeFromCategory(db, links().find((row) => row["categoryId"] === soups)!["id"] as never);
    await settle();
    expect([inSoups().length, inQuick().length]).toEqual([0, 1]);
  });

  it("takes a deleted category's recipe links with it; its subcategory, lifted to the top, keeps its recipes", async () => {
    const { db, settle, sql, live, tree } = await setup();
    const recipe = (title: string) => asRecipeId((db.insert("recipes", { title, method: "", rating: 0 }) as { value: { id: string } }).value.id);
    const [stew, soup, broth] = [recipe("Stew"), recipe("Soup"), recipe("Broth")];
    const dinners = createCategory(db, "Dinners");
    const soups = createCategory(db, "Soups", dinners);
    const quick = createCategory(db, "Quick");
    linkRecipeToCategory(db, stew, dinners);
    linkRecipeToCategory(db, soup, dinners);
    linkRecipeToCategory(db, soup, soups);
    linkRecipeToCategory(db, broth, soups);
    linkRecipeToCategory(db, stew, quick);
    await settle();
    const inDinners = live(recipeIdsInCategoryQuery(db, dinners));
    const inSoups = live(recipeIdsInCategoryQuery(db, soups));
    const stewLinks = live(recipeCategoryLinksQuery(db, stew));
    await settle();
    expect(inDinners()).toHaveLength(2);

    await deleteCategory(db, dinners);
    await settle();
    expect(names(tree())).toEqual(["Quick", "Soups"]);
    expect(inDinners()).toEqual([]);
    expect(sql(`select count(*) as n from recipeCategories where categoryId = '${dinners}' and isDeleted is not 1`)).toEqual([{ n: 0 }]);
    expect(inSoups().map((row) => row["recipeId"]).sort()).toEqual([soup, broth].sort());
    expect(stewLinks().map((row) => row["categoryId"])).toEqual([quick]);
  });

  it.each([
    [["Dinner", "dinner", " DINNER "], ["Dinner"]],
    [["Soups", "", "  ", "Cakes"], ["Soups", "Cakes"]],
    [[], []],
  ])("reads the names %j as %j", (names, distinct) => {
    expect(distinctCategoryNames(names)).toEqual(distinct);
  });

  it("finds categories by name ignoring case and makes the missing ones, never a deleted one", async () => {
    const { db, settle, categories } = await setup();
    const soups = createCategory(db, "Soups");
    deleteCategory(db, createCategory(db, "Cakes"));
    await settle();
    const ids = await findOrCreateCategories(db, ["soups", "cakes", "Holiday", "HOLIDAY"]);
    await settle();
    expect(ids[0]).toBe(soups);
    expect(ids).toHaveLength(3);
    expect(categories().map((row) => row["name"]).sort()).toEqual(["Holiday", "Soups", "cakes"]);
    // A second file naming them again finds them all.
    expect(await findOrCreateCategories(db, ["HOLIDAY", "Cakes"])).toEqual([ids[2], ids[1]]);
  });
});
