import { describe, expect, it } from "vitest";
import type { RecipeId, RecipeSummary } from "../../data";
import { recipeCountText } from "../recipeCount";
import { filterPickerRecipeIds, hasActiveCriteria, type PickerCriteria, type QuickFilter } from "./pickerFilter";

const summary = (id: string, fields: Partial<RecipeSummary> = {}): RecipeSummary => ({
  id: id as RecipeId, title: id, rating: 0, tags: [], ingredients: [], pictureIds: [], ...fields,
});

const library = [
  summary("Salad", { ingredients: ["2 tomatoes", "1 cucumber"], rating: 8, totalTime: "15 minutes" }),
  summary("Stew", { tags: ["Winter", "dinner"], rating: 7, totalTime: "45 minutes" }),
  summary("Tomato soup", { cookTime: "20 minutes", tags: ["Soup"] }),
  summary("Bread", { totalTime: "2 hours", rating: 10, tags: ["Baking"] }),
  summary("Toast"),
  summary("Curry", { tags: ["ATOM"], totalTime: "junk", cookTime: "40 min" }),
];
const byId = new Map(library.map((s) => [s.id, s]));
const ids = [...library.map((s) => s.id), "gone" as RecipeId];

const criteria = (text = "", tags: string[] = [], quick: QuickFilter[] = []): PickerCriteria => ({
  text, tags, quickFilters: new Set(quick),
});
const run = (c: PickerCriteria) => filterPickerRecipeIds(ids, (id) => byId.get(id), c);

describe("the picker's filter", () => {
  it.each([
    ["nothing active keeps all, also an id not yet summarised", criteria(), [...ids]],
    ["'Tom' in a title, a tag or a line '2 tomatoes'", criteria("Tom"), ["Salad", "Tomato soup", "Curry"]],
    ["untrimmed text is searched as typed", criteria("tomato "), ["Tomato soup"]],
    ["blank text filters nothing", criteria("   "), [...ids]],
    ["tags any-of, ignoring case", criteria("", ["winter", "BAKING"]), ["Stew", "Bread"]],
    ["high rated keeps 8, drops 7", criteria("", [], ["high-rated"]), ["Salad", "Bread"]],
    [
      "quick meals: no time stays, 45 minutes goes, cook time when total reads as nothing",
      criteria("", [], ["quick-meals"]),
      ["Salad", "Tomato soup", "Toast"],
    ],
    ["conditions combine", criteria("t", ["soup"], ["quick-meals"]), ["Tomato soup"]],
  ])("%s", (_, c, expected) => expect(run(c)).toEqual(expected));

  it("counts 120 matches as '120 recipes', one as '1 recipe'", () => {
    const many = Array.from({ length: 130 }, (_, i) => summary(`r${i}`, { title: i < 120 ? `Pie ${i}` : `Cake ${i}` }));
    const found = filterPickerRecipeIds(many.map((s) => s.id), (id) => many.find((s) => s.id === id), criteria("pie"));
    expect(recipeCountText(found.length)).toBe("120 recipes");
    expect(recipeCountText(1)).toBe("1 recipe");
    expect(recipeCountText(0)).toBe("0 recipes");
  });

  it("shows the clear button for blank typed text too", () => {
    expect(hasActiveCriteria(criteria("  "))).toBe(true);
    expect(hasActiveCriteria(criteria())).toBe(false);
    expect(hasActiveCriteria(criteria("", [], ["quick-meals"]))).toBe(true);
  });
});

describe("the picker's text match", () => {
  it("never matches across two fields and follows a replaced summary", () => {
    const first = summary("Pie", { tags: ["apple"], ingredients: ["1 cup sugar"] });
    const ids = [first.id];
    const find = (s: RecipeSummary, text: string) => filterPickerRecipeIds(ids, () => s, criteria(text));
    expect(find(first, "pie apple")).toEqual([]);
    expect(find(first, "e\na")).toEqual([]);
    expect(find(first, "apple")).toEqual(["Pie"]);
    const renamed = { ...first, title: "Tart", tags: [] };
    expect(find(renamed, "apple")).toEqual([]);
    expect(find(renamed, "tart")).toEqual(["Pie"]);
  });
});
