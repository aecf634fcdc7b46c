import { describe, expect, it } from "vitest";
import { createRecipeSearch, type RecipeFeedRow, type RecipeId, type RecipeSummary } from "../../data";
import { isSearching, libraryRecipeIds, type LibraryView } from "./libraryRecipeIds";
import { changePanelFilters, formatMaxCookTime, hasFilters, toggleQuickFilter, type FilterState } from "./recipeFilters";
import { searchLibrary } from "./searchLibrary";

const summary = (id: string, extra: Partial<RecipeSummary> = {}): RecipeSummary => ({
  id: id as RecipeId,
  title: id,
  rating: 0,
  tags: [],
  ingredients: [],
  pictureIds: [],
  ...extra,
});

/** Runs the pipeline over summaries given in title order. */
const shown = (summaries: RecipeSummary[], view: Partial<LibraryView> = {}) => {
  const byId = new Map(summaries.map((s) => [s.id, s]));
  return libraryRecipeIds(
    {
      allIds: summaries.map((s) => s.id),
      searchResult: [],
      searching: false,
      filters: {},
      categoryIds: [],
      sortField: "alphabetical",
      sortDirection: "asc",
      ...view,
    },
    (id) => byId.get(id),
  );
};

describe("the library pipeline", () => {
  const timed = [
    summary("a none"),
    summary("b pt20m", { totalTime: "PT20M" }),
    summary("c 45 mins", { totalTime: "45 mins" }),
    summary("d unreadable", { totalTime: "about an hour", cookTime: "a while" }),
    summary("e cook 40", { totalTime: "about an hour", cookTime: "40 min" }),
    summary("f cook 25", { cookTime: "25 min" }),
    summary("g pt20m too", { totalTime: "20 minutes" }),
  ];

  it.each<[string, Partial<LibraryView>, string[]]>([
    ["a 30-minute maximum keeps unreadable times and drops longer ones", { filters: { maxCookTime: 30 } }, ["a none", "b pt20m", "d unreadable", "f cook 25", "g pt20m too"]],
    ["the cook time stands in for an unreadable total", { filters: { maxCookTime: 45 } }, ["a none", "b pt20m", "c 45 mins", "d unreadable", "e cook 40", "f cook 25", "g pt20m too"]],
    ["cook time ascending: unreadable last, ties in title order", { sortField: "cook-time" }, ["b pt20m", "g pt20m too", "f cook 25", "e cook 40", "c 45 mins", "a none", "d unreadable"]],
    ["cook time descending: unreadable first, ties in title order", { sortField: "cook-time", sortDirection: "desc" }, ["a none", "d unreadable", "c 45 mins", "e cook 40", "f cook 25", "b pt20m", "g pt20m too"]],
  ])("%s", (_, view, expected) => expect(shown(timed, view)).toEqual(expected));

  const rated = [
    summary("Apple", { rating: 8, ingredients: ["2 Cloves GARLIC"], createdAt: "2024-01-02T00:00:00.000Z" as never }),
    summary("banana", { rating: 10, createdAt: "2024-01-03T00:00:00.000Z" as never }),
    summary("Cherry", { rating: 9, ingredients: ["1 cup cherries"] }),
    summary("date", { rating: 3, ingredients: ["garlic salt"], createdAt: "2024-01-01T00:00:00.000Z" as never }),
  ];

  it.each<[string, Partial<LibraryView>, string[]]>([
    ["a minimum rating keeps it and above", { filters: { minRating: 9 } }, ["banana", "Cherry"]],
    ["an ingredient text matches any line, ignoring case", { filters: { ingredientSearch: "Garlic" } }, ["Apple", "date"]],
    ["titles by the locale's collation, not by character codes", {}, ["Apple", "banana", "Cherry", "date"]],
    ["by rating, highest first", { sortField: "rating", sortDirection: "desc" }, ["banana", "Cherry", "Apple", "date"]],
    ["recently added first; no creation time counts as oldest", { sortField: "recent", sortDirection: "desc" }, ["banana", "Apple", "date", "Cherry"]],
    ["a category narrows to its linked recipes", { categoryIds: ["date", "Apple"] as RecipeId[] }, ["Apple", "date"]],
    ["a category with no linked recipes narrows nothing", { categoryIds: [] }, ["Apple", "banana", "Cherry", "date"]],
    ["a search result replaces the whole list", { searching: true, searchResult: ["Cherry", "gone"] as RecipeId[] }, ["Cherry", "gone"]],
        ["an id without a summary passes filters and keeps its place", { searching: true, searchResult: ["gone", "Apple", "date"] as RecipeId[], filters: { minRating: 5 }, sortField: "rating" }, ["gone", "Apple"]],
  ])("%s", (_, view, expected) => expect(shown(rated, view)).toEqual(expected));
});

describe("chips and panel in step", () => {
  const none: FilterState = { quickFilters: [], filters: {} };
  const slide = (state: FilterState, change: object) => changePanelFilters(state.quickFilters, { ...state.filters, ...change });
  const unset = (state: FilterState, key: "minRating" | "maxCookTime") => {
    const { [key]: _, ...rest } = state.filters;
    return changePanelFilters(state.quickFilters, rest);
  };

  it("High Rated sets 8; a 9 keeps the chip on; the chip off then leaves 9", () => {
    const on = toggleQuickFilter(none, "high-rated");
    expect(on).toEqual({ quickFilters: ["high-rated"], filters: { minRating: 8 } });
    const stricter = slide(on, { minRating: 9 });
    expect(stricter).toEqual({ quickFilters: ["high-rated"], filters: { minRating: 9 } });
    expect(toggleQuickFilter(stricter, "high-rated")).toEqual({ quickFilters: [], filters: { minRating: 9 } });
    expect(toggleQuickFilter(on, "high-rated")).toEqual({ quickFilters: [], filters: {} });
    expect(slide(on, { minRating: 7 }).quickFilters).toEqual([]);
  });

  it("a panel maximum within 30 minutes turns Quick Meals on; Any turns it off", () => {
    const fifteen = slide(none, { maxCookTime: 15 });
    expect(fifteen).toEqual({ quickFilters: ["quick-meals"], filters: { maxCookTime: 15 } });
    expect(unset(fifteen, "maxCookTime")).toEqual(none);
    expect(slide(none, { maxCookTime: 45 }).quickFilters).toEqual([]);
  });

  it("chips keep the order they were turned on, and each touches only its own value", () => {
    const both = toggleQuickFilter(toggleQuickFilter(none, "quick-meals"), "high-rated");
    expect(both).toEqual({ quickFilters: ["quick-meals", "high-rated"], filters: { maxCookTime: 30, minRating: 8 } });
    const nine = slide(both, { minRating: 9 });
    expect(toggleQuickFilter(nine, "quick-meals")).toEqual({ quickFilters: ["high-rated"], filters: { minRating: 9 } });
  });

  it.each<[string, FilterState, boolean]>([
    ["nothing", none, false],
    ["a chip", { quickFilters: ["quick-meals"], filters: {} }, true],
    ["a panel value", { quickFilters: [], filters: { ingredientSearch: "egg" } }, true],
  ])("filters in force with %s", (_, state, expected) => expect(hasFilters("", state)).toBe(expected));

  it("a search text counts as a filter, blanks too", () => expect(hasFilters(" ", none)).toBe(true));

  it.each<[string, string, string[], boolean]>([
    ["nothing", "", [], false],
    ["blanks", " ", [], true],
    ["a tag alone", "", ["Vegan"], true],
  ])("the list starts from the search with %s", (_, text, selectedTags, expected) =>
    expect(isSearching(text, selectedTags.length ? { selectedTags } : {})).toBe(expected),
  );

  it.each<[number | undefined, string]>([
    [undefined, "Any"],
    [15, "15m"],
    [60, "1h 0m"],
    [105, "1h 45m"],
    [120, "2+ hrs"],
  ])("maximum time %j reads %j", (minutes, label) => expect(formatMaxCookTime(minutes)).toBe(label));
});

describe("searching the index for the library", () => {
  const row = (id: string, title: string, method: string, ...tags: string[]): RecipeFeedRow => ({
    id,
    title,
    method,
    tags: tags.map((tag) => ({ tag })),
    ingredients: [],
    pictures: [],
  });
  const library = async () => {
    const search = createRecipeSearch();
    await search.indexFeedRows([
      row("a", "Pasta", "toss with sun-dried tomatoes", "Vegan", "quick"),
      row("b", "Tomato soup", "simmer", "Dinner"),
      row("c", "Stew", "slow", "quick"),
      row("d", "Salad", "toss", "Vegan"),
    ]);
    return search.recipeSearchIndex;
  };

  it.each<[string, string, string[], string[]]>([
    ["text in a method", "tomat", [], ["b", "a"]],
    ["text with a tag another field's hits lack", "tomat", ["Vegan"], ["a"]],
    ["text with either of two tags", "tomat", ["Dinner", "Vegan"], ["b", "a"]],
    ["two tags without text: tag by tag, each recipe once", "", ["quick", "Vegan"], ["a", "c", "d"]],
    ["no text and no tags", "", [], []],
  ])("%s", async (_, text, tags, expected) => expect(searchLibrary(await library(), text, tags)).toEqual(expected));
});
