/**
 * Category queries and operations against the real store and worker code
 * over an in-memory database: order, what deleting leaves, recipe links.
 */
import { describe, expect, it } from "vitest";
import type { SerializedQuery } from "../../web/store";
import { createMemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";
import { asCategoryId, asRecipeId } from "../../web/data/schema";
import { categoriesQuery, recipeIdsInCategoryQuery } from "../../web/categories/categoryQueries";
import { createCategory, deleteCategory } from "../../web/categories/categoryOperations";
import { buildCategoryTree, toCategory, type CategoryNode, type CategoryRow } from "../../web/categories/categoryTree";

const setup = async () => {
  const store = createMemoryAppDatabase();
  await store.settle();
  const { db } = store;
  const live = (query: SerializedQuery) => {
    db.subscribeQuery(query)(() => {});
    void db.loadQuery(query);
    return () => db.getQueryRows(query);
  };
  const categories = live(categoriesQuery(db));
  const tree = () => buildCategoryTree(categories().map((row) => toCategory(row as unknown as CategoryRow)));
  return { ...store, live, categories, tree };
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
});
