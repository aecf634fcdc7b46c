import { describe, expect, it } from "vitest";
import type { RecipeId, RecipeSummary } from "../../data";
import { autoMagazines, autoMagazinesInSlices } from "./autoMagazines";
import { parseTimeMinutes } from "./parseTimeMinutes";
import { matchesSmartCriteria, parseSmartCriteria, smartCriteriaJson } from "./smartCriteria";

let next = 0;
const recipe = (fields: Partial<RecipeSummary> = {}): RecipeSummary => ({
  id: `r${next++}` as RecipeId, title: `Recipe ${next}`, rating: 0, tags: [], ingredients: [], pictureIds: [], ...fields,
});
const ids = (recipes: ReadonlyArray<RecipeSummary>) => autoMagazines(recipes).map((magazine) => magazine.id);

describe("parseTimeMinutes", () => {
  it.each([
    ["45 min", 45], ["2 hrs", 120], ["1 hour 30 minutes", 90], ["1h30m", 90], ["90m", 90], ["PT30M", 30],
    ["1.5 hours", 90], ["1 1/2 hours", 90], ["1½ hr", 90], ["2 1/4 hours", 135], ["5 months", null], ["30 mins", 30],
    ["", null], [undefined, null], ["About 20 Minutes", 20], ["0 min", null],
  ])("%j gives %j", (text, minutes) => {
    expect(parseTimeMinutes(text)).toBe(minutes);
  });
});

describe("generated magazines", () => {
  it("needs 3 recipes, and then always has Recently Added, newest first", () => {
    expect(autoMagazines([recipe(), recipe()])).toEqual([]);
    const old = recipe({ title: "A old", createdAt: "2024-01-01T00:00:00.000Z" as never });
    const newest = recipe({ title: "Zucchini", createdAt: "2026-01-01T00:00:00.000Z" as never });
    const recent = autoMagazines([old, recipe(), newest]).find((magazine) => magazine.id === "auto_recent")!;
    expect(recent.recipes.map((r) => r.title)).toEqual(["Zucchini", "A old", expect.any(String)]);
  });

  it("finds the season's keywords anywhere in a word", () => {
    const pb = [1, 2, 3].map(() => recipe({ ingredients: ["2 tbsp peanut butter"] }));
    expect(ids(pb)).toContain("auto_spring");
  });

  it("makes tag magazines but not of season words, at most six, largest first", () => {
    const tagged = (tag: string, count: number) => Array.from({ length: count }, () => recipe({ tags: [tag] }));
    expect(ids(tagged("Soup", 3))).not.toContain("auto_tag_soup");
    const [vegan] = autoMagazines(tagged("Vegan Dinner", 3)).filter((m) => m.id.startsWith("auto_tag_"));
    expect(vegan).toMatchObject({ id: "auto_tag_vegan_dinner", name: "Vegan Dinner", description: "3 delicious vegan dinner recipes" });
    const seven = ["A", "B", "C", "D", "E", "F"].flatMap((tag) => tagged(tag, 4)).concat(tagged("G", 3));
    expect(ids(seven).filter((id) => id.startsWith("auto_tag_"))).toEqual(["a", "b", "c", "d", "e", "f"].map((t) => `auto_tag_${t}`));
  });

  it("reads times with fall-backs for quick and weekend recipes", () => {
    const quick = autoMagazines([
      recipe({ totalTime: "1 hr", cookTime: "2 hours" }), // 60: neither quick nor weekend
      recipe({ totalTime: "0 min", cookTime: "20 min" }), // 20
      recipe({ prepTime: "10 mins" }),
      recipe({ cookTime: "25 min" }),
      recipe({ totalTime: "0 min" }), // nothing readable beyond 0: not quick
      recipe({ totalTime: "3 hours" }), recipe({ totalTime: "2 hrs" }), recipe({ cookTime: "90 min" }),
      recipe({ totalTime: "1/2 hour" }), // 30: quick, not the 2 hours after the slash
      recipe({ totalTime: "5 months" }), // unreadable: neither
    ]);
    expect(quick.find((m) => m.id === "auto_quick")!.recipes).toHaveLength(4);
    expect(quick.find((m) => m.id === "auto_weekend")!.recipes).toHaveLength(3);
  });

  // Minutes that cannot be read make a recipe neither quick nor a weekend project.
  it.each<[Partial<RecipeSummary>, boolean, boolean]>([
    [{ totalTime: "PTundefinedM" }, false, false],
    [{ totalTime: "PTundefinedM", cookTime: "PTundefinedM", prepTime: "PTundefinedM" }, false, false],
    [{ prepTime: "PTundefinedM" }, false, false],
    [{ prepTime: "pt" }, false, false],
    [{ totalTime: "PT0S", cookTime: "PT0M", prepTime: "PT0S" }, false, false],
    [{ totalTime: "PT" }, false, false],
    [{ totalTime: "-PT30M" }, false, false],
    [{ totalTime: "PT-3H" }, false, false],
    [{ totalTime: "PTundefinedM", cookTime: "PT2H" }, false, true],
    [{ totalTime: "PTundefinedM", prepTime: "PT10M" }, true, false],
    [{ totalTime: "P0DT0H30M" }, true, false],
    [{ totalTime: "PT0D0H30M" }, true, false],
    [{ totalTime: "P0DT2H" }, false, true],
    [{ totalTime: "1.5 hours" }, false, true],
  ])("a recipe timed %j is quick: %s, a weekend project: %s", (times, isQuick, isWeekend) => {
    const timed = recipe(times);
    const magazines = autoMagazines([timed, ...[10, 20, 25, 120, 150, 180].map((m) => recipe({ totalTime: `${m} min` }))]);
    const holds = (id: string) => magazines.find((m) => m.id === id)!.recipes.includes(timed);
    expect([holds("auto_quick"), holds("auto_weekend")]).toEqual([isQuick, isWeekend]);
  });

  it("gives the same magazines in slices as at once, and nothing once no longer wanted", async () => {
    const library = Array.from({ length: 3000 }, (_, i) =>
      recipe({ rating: i % 11, tags: [`Tag ${i % 9}`], ingredients: [i % 5 ? "salt" : "apple"], totalTime: `${i % 120} min` }));
    expect(await autoMagazinesInSlices(library)).toEqual(autoMagazines(library));
    expect(await autoMagazinesInSlices(library, () => false, 0)).toEqual(autoMagazines(library));
    expect(await autoMagazinesInSlices(library, () => true, 0)).toBeNull();
  });

  it("ranks top rated and keeps hidden gems to 12", () => {
    const rated = [9, 7, 10, 3].map((rating) => recipe({ rating }));
    expect(autoMagazines(rated)[0]!.recipes.map((r) => r.rating)).toEqual([10, 9, 7]);
    const gems = Array.from({ length: 15 }, () => recipe({ rating: 6 }));
    expect(autoMagazines(gems).find((m) => m.id === "auto_hidden_gems")!.recipes).toHaveLength(12);
  });
});

describe("smart criteria", () => {
  it.each([
    [{ tags: ["dinner"] }, { tags: ["Dinner"] }, true],
    [{ maxTotalTime: "30 mins" }, {}, true],
    [{ maxTotalTime: "30 mins" }, { totalTime: "45 min" }, false],
    [{ maxTotalTime: "30 mins" }, { totalTime: "0 min", cookTime: "20 min" }, true],
    [{ query: " Basil " }, { ingredients: ["fresh basil"] }, true],
    [{ query: "basil" }, { method: "add basil" }, false],
    [{ minRating: 8 }, { rating: 7 }, false],
    [{ minRating: 8 }, { rating: 8 }, true],
    [{ minRating: 8 }, { rating: 9 }, true],
    [{ minRating: 1 }, { rating: 0 }, false],
    [{ minRating: 10 }, { rating: 10 }, true],
    [{ maxTotalTime: "30 mins" }, { totalTime: "30 min" }, true],
    [{ maxTotalTime: "30 mins" }, { totalTime: "31 min" }, false],
    [{ maxTotalTime: "90 mins" }, { totalTime: "1.5 hours" }, true],
    [{ maxTotalTime: "60 mins" }, { totalTime: "1 1/2 hours" }, false],
    [{ maxTotalTime: "whenever" }, { totalTime: "3 hours" }, true],
  ])("%j against %j matches: %s", (criteria, fields, matches) => {
    expect(matchesSmartCriteria(recipe(fields), criteria)).toBe(matches);
  });

  it.each([
    ['{"tags":"Dinner","minRating":"8","query":"soup"}', { query: "soup" }],
    ['{"tags":["Dinner",3],"maxTotalTime":30}', { tags: ["Dinner"] }],
    ["[1,2]", undefined],
    ["not json", undefined],
    ["", undefined],
  ])("reads stored criteria %j, dropping keys of the wrong kind", (text, criteria) => {
    expect(parseSmartCriteria(text)).toEqual(criteria);
  });

  it("stores only the keys that say something, in order", () => {
    expect(smartCriteriaJson({ maxTotalTime: "30 mins", tags: [], query: "  ", minRating: 8 })).toBe('{"minRating":8,"maxTotalTime":"30 mins"}');
  });
});
