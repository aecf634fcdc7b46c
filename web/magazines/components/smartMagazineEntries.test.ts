import { describe, expect, it } from "vitest";
import type { RecipeId, RecipeSummary } from "../../data";
import { criteriaFromEntries, emptyEntries, withinMaxTime } from "./smartMagazineEntries";

describe("the smart-magazine dialog's entries", () => {
  it.each([
    [{}, null],
    [{ name: "Only a name", searchText: "   " }, null],
    [{ searchText: " soup " }, { query: "soup" }],
    [{ tags: ["Dinner"], minRating: 7 }, { tags: ["Dinner"], minRating: 7 }],
    [{ maxTime: "30" }, { maxTotalTime: "30 mins" }],
  ])("%j give the criteria %j", (entries, criteria) => {
    expect(criteriaFromEntries({ ...emptyEntries, ...entries })).toEqual(criteria);
  });

  it("previews recipes within the time, or whose time cannot be read", () => {
    const recipe = (title: string, fields: Partial<RecipeSummary>): RecipeSummary =>
      ({ id: title as RecipeId, title, rating: 0, tags: [], ingredients: [], pictureIds: [], ...fields });
    const recipes = [
      recipe("quick", { totalTime: "20 min" }), recipe("slow", { totalTime: "2 hours" }),
      recipe("unknown", {}), recipe("cook", { totalTime: "0 min", cookTime: "45 min" }),
    ];
    expect(withinMaxTime(recipes, "30").map((r) => r.title)).toEqual(["quick", "unknown"]);
    expect(withinMaxTime(recipes, "any")).toHaveLength(4);
  });
});
