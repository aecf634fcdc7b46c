import { describe, expect, it } from "vitest";
import type { CategoryId } from "../data";
import { buildCategoryTree, toCategory, type Category, type CategoryNode } from "./categoryTree";

const category = (id: string, parentId?: string): Category => ({
  id: id as CategoryId,
  name: id,
  ...(parentId ? { parentId: parentId as CategoryId } : {}),
});

/** The tree as nested names, e.g. ["a", ["b"]] for a root a with the child b. */
const shape = (nodes: CategoryNode[]): unknown[] =>
  nodes.flatMap((node) => (node.children.length ? [node.name, shape(node.children)] : [node.name]));

describe("buildCategoryTree", () => {
  it.each<[string, Category[], unknown[]]>([
    ["no categories", [], []],
    ["roots keep the given order", [category("b"), category("a")], ["b", "a"]],
    ["a child under its parent", [category("a"), category("b", "a")], ["a", ["b"]]],
    ["a parent listed after its child still gets it", [category("b", "a"), category("a")], ["a", ["b"]]],
    ["an orphan sits at the root", [category("a"), category("b", "gone")], ["a", "b"]],
    ["children keep the given order", [category("p"), category("z", "p"), category("c", "p")], ["p", ["z", "c"]]],
    ["any depth", [category("c", "b"), category("b", "a"), category("a")], ["a", ["b", ["c"]]]],
    ["a category that is its own parent is a root", [category("a", "a")], ["a"]],
    ["two categories under each other are both roots", [category("a", "b"), category("b", "a"), category("c", "a")], ["a", ["c"], "b"]],
  ])("%s", (_, categories, expected) => expect(shape(buildCategoryTree(categories))).toEqual(expected));
});

describe("toCategory", () => {
  it.each([
    [{ id: "x", name: "Soups", parentId: "", sortOrder: "", color: "" }, { id: "x", name: "Soups" }],
    [{ id: "x", name: "Soups", parentId: null, sortOrder: null, color: null }, { id: "x", name: "Soups" }],
    [{ id: "x", name: "Soups", parentId: "p", sortOrder: "12", color: "#fff" }, { id: "x", name: "Soups", parentId: "p", sortOrder: 12, color: "#fff" }],
    [{ id: "x", name: "Soups", sortOrder: "later" }, { id: "x", name: "Soups" }],
  ])("%o", (row, expected) => expect(toCategory(row)).toEqual(expected));
});
