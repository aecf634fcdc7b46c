import { describe, expect, it } from "vitest";
import { createRecipeSearch } from "./recipeSearchIndex";
import type { RecipeFeedRow } from "./recipeSummary";

const row = (id: string, title: string, extra: Partial<RecipeFeedRow> = {}): RecipeFeedRow => ({
  id,
  title,
  method: "",
  rating: 0,
  ingredients: [],
  tags: [],
  pictures: [],
  ...extra,
});
const tagged = (...tags: string[]) => tags.map((tag) => ({ tag }));

const library = async (rows: RecipeFeedRow[]) => {
  const search = createRecipeSearch();
  await search.indexFeedRows(rows);
  return search;
};
const titles = (summaries: ReadonlyArray<{ title: string }>) => summaries.map((s) => s.title);

describe("recipe search", () => {
  it("finds any part of a word, ignoring accents and case, once per recipe, ordered by title", async () => {
    const search = await library([
      row("a", "Pasta", { method: "Toss with sun-dried tomatoes" }),
      row("b", "Tomato tart", { method: "tomatoes again" }),
      row("c", "Crème brûlée"),
      row("d", "Bread"),
    ]);
    for (const query of ["tomat", "TOMÁT"]) expect(titles(search.searchRecipes({ query }))).toEqual(["Pasta", "Tomato tart"]);
    expect(titles(search.searchRecipes({ query: "creme" }))).toEqual(["Crème brûlée"]);
  });

  // One recipe per folded letter: its title is found only through that fold.
  const foldings = [
    { fold: "b→p", title: "Bread", query: "pread" },
    { fold: "v→f", title: "Veal", query: "feal" },
    { fold: "w→f", title: "Waffle", query: "faffle" },
    { fold: "z→s", title: "Zest", query: "sest" },
    { fold: "x→s", title: "Mixed greens", query: "mised" },
    { fold: "d→t", title: "Dal", query: "tal" },
    { fold: "n→m", title: "Naan", query: "maan" },
    { fold: "c→k", title: "Cake", query: "kake" },
    { fold: "g→k", title: "Gumbo", query: "kumbo" },
    { fold: "j→k", title: "Jam", query: "kam" },
    { fold: "q→k", title: "Quahog", query: "kuahog" },
    { fold: "i→e", title: "Rice", query: "rece" },
    { fold: "y→e", title: "Curry", query: "curre" },
    { fold: "u→o", title: "Crumble", query: "cromble" },
    { fold: "repeated letters", title: "Toffee", query: "tofe" },
    { fold: "letters repeated after folding", title: "Stockpot", query: "stokpot" },
  ];

  it.each(foldings)("folds $fold on both sides: $query finds $title", async ({ title, query }) => {
    const search = await library(foldings.map((entry, i) => row(`f${i}`, entry.title)));
    expect(titles(search.searchRecipes({ query }))).toEqual([title]);
  });

  it("returns every recipe for a blank query, sorted and limited", async () => {
    const rows = Array.from({ length: 60 }, (_, i) => row(`r${i}`, `Recipe ${String(i).padStart(2, "0")}`));
    const search = await library(rows.reverse());
    const found = search.searchRecipes({ query: "   " });
    expect(found).toHaveLength(50);
    expect(found[0]?.title).toBe("Recipe 00");
  });

  it("with suggest, returns recipes holding only one of two words", async () => {
    const search = await library([row("a", "Lemon cake"), row("b", "Lemon chicken"), row("c", "Beef stew")]);
    expect(titles(search.searchRecipes({ query: "cake chicken" }))).toEqual(["Lemon cake", "Lemon chicken"]);
  });

  it("filters by tags ignoring case and by a minimum rating inclusive", async () => {
    const search = await library([
      row("a", "A", { tags: tagged("vegan"), rating: 7 }),
      row("b", "B", { tags: tagged("Quick"), rating: 8 }),
      row("c", "C", { tags: tagged("Dinner"), rating: 10 }),
      row("d", "D", { rating: 9 }),
    ]);
    expect(titles(search.searchRecipes({ query: "", tags: ["Vegan", "quick"] }))).toEqual(["A", "B"]);
    expect(titles(search.searchRecipes({ query: "", minRating: 8 }))).toEqual(["B", "C", "D"]);
  });

  it("drops a deleted recipe and brings it back when it returns to the feed", async () => {
    const search = await library([row("a", "Soup"), row("b", "Salad")]);
    search.removeRecipes(["a"]);
    expect(titles(search.searchRecipes({ query: "soup" }))).toEqual([]);
    expect(search.getRecipeSummary("a" as never)).toBeUndefined();
    await search.indexFeedRows([row("a", "Soup")]);
    expect(titles(search.searchRecipes({ query: "soup" }))).toEqual(["Soup"]);
  });

  it("puts new recipes into the map in title order by character codes, after the known ones", async () => {
    const search = await library([row("b", "banana"), row("c", "apple"), row("a", "Cherry")]);
    expect(titles(search.allRecipeSummaries())).toEqual(["Cherry", "apple", "banana"]);
    await search.indexFeedRows([row("d", "Apricot"), row("b", "banana"), row("e", "Zest"), row("c", "apple"), row("a", "Cherry")]);
    expect(titles(search.allRecipeSummaries())).toEqual(["Cherry", "apple", "banana", "Apricot", "Zest"]);
  });

  it("re-indexes a changed title under the same id, keeping its place", async () => {
    const search = await library([row("a", "Soup"), row("b", "Salad")]);
    await search.indexFeedRows([row("a", "Broth"), row("b", "Salad")]);
    expect(titles(search.searchRecipes({ query: "soup" }))).toEqual([]);
    expect(titles(search.searchRecipes({ query: "broth" }))).toEqual(["Broth"]);
    expect(titles(search.allRecipeSummaries())).toEqual(["Salad", "Broth"]);
  });

  it("suggests the first titles in map order and matching tags; tags keep their case", async () => {
    const pies = ["Apple pie", "Cherry pie", "Pork pie", "Pie crust", "Fish pie", "Key lime pie"];
    const search = await library([
      ...pies.map((title, i) => row(`p${i}`, title, { tags: tagged(i === 0 ? "Dinner" : "dinner", "Pies") })),
    ]);
    // The map holds them in title order: the sixth by title is left out.
    expect(search.searchSuggestions("pie")).toEqual({ titles: [...pies].sort().slice(0, 5), tags: ["Pies"] });
    expect([...pies].sort()[5]).toBe("Pork pie");
    expect(search.searchSuggestions("  ")).toEqual({ titles: [], tags: [] });
    expect(search.allRecipeTags()).toEqual(["Dinner", "Pies", "dinner"]);
  });

  it("suggests from the library as it is now: a renamed, a retagged and a removed recipe", async () => {
    const search = await library([row("a", "Soup", { tags: tagged("Winter") }), row("b", "Salad")]);
    expect(search.searchSuggestions("s")).toEqual({ titles: ["Salad", "Soup"], tags: [] });
    await search.indexFeedRows([row("a", "Broth", { tags: tagged("Supper") }), row("b", "Salad")]);
    expect(search.searchSuggestions("s")).toEqual({ titles: ["Salad"], tags: ["Supper"] });
    search.removeRecipes(["b"]);
    expect(search.searchSuggestions("s")).toEqual({ titles: [], tags: ["Supper"] });
    expect(search.allRecipeTags()).toEqual(["Supper"]);
  });

  it("builds summaries from feed rows, with picture ids only and no absent columns", async () => {
    const search = await library([
      row("a", "Toast", {
        rating: null,
        prepTime: "5 min",
        method: null,
        pictures: [{ id: "p1" }, { id: "p2" }],
        ingredients: JSON.stringify([{ item: "bread", id: "x" }]),
      }),
    ]);
    expect(search.getRecipeSummary("a" as never)).toEqual({
      id: "a",
      title: "Toast",
      rating: 0,
      prepTime: "5 min",
      tags: [],
      ingredients: ["bread"],
      pictureIds: ["p1", "p2"],
    });
  });
});

describe("relevance", () => {
  it("ranks a recipe by where a word first comes in a field, not where it comes again", async () => {
    // The word opens the first method and comes back at its end; it stands in the middle of the second.
    const search = await library([
      row("b", "Beef stew", { method: "salt pepper onion garlic tomato butter cream flour sugar water" }),
      row("a", "Pasta", { method: "tomato salt pepper onion garlic butter cream flour sugar tomato" }),
    ]);
    // One hit a field: the best ranked.
    expect(titles(search.searchRecipes({ query: "tomato", limit: 1 }))).toEqual(["Pasta"]);
  });
});

describe("a changed recipe", () => {
  it("is found exactly as in an index built afresh, whichever fields changed", async () => {
    const start = [
      row("a", "Leek soup", { method: "Sweat the leeks", prepTime: "10 min", tags: tagged("Winter"), ingredients: [{ item: "2 leeks" }] }),
      row("b", "Plum tart", { method: "Bake the plums", url: "https://example.org/tart", tags: tagged("Baking") }),
      row("c", "Bean stew", { method: "Simmer slowly", cookTime: "2 h", ingredients: [{ item: "beans" }] }),
    ];
    const changes: Array<[what: string, id: string, change: Partial<RecipeFeedRow>]> = [
      ["title", "a", { title: "Potato soup" }],
      ["method gone", "b", { method: null }],
      ["rating only", "c", { rating: 9 }],
      ["times and address", "a", { prepTime: null, cookTime: "40 min", url: "https://example.org/soup" }],
      ["tags", "b", { tags: tagged("Dessert", "Baking") }],
      ["lines", "c", { ingredients: [{ item: "chickpeas" }, { item: "cumin" }] }],
      ["title and lines", "a", { title: "Leek and potato soup", ingredients: [{ item: "leeks" }, { item: "potatoes" }] }],
      ["title sharing words with another", "c", { title: "Plum and bean soup" }],
      ["method sharing words, then a title with a word twice", "b", { method: "Simmer the plums slowly", title: "Tart tart" }],
    ];
    const queries = ["leek", "potato", "soup", "plum", "bake", "tart", "example", "slowly", "stew", "40", "10", "chickpea", "bean", "cumin", "dessert", "winter"];
    // Hits of equal rank come in the order they were indexed, which differs: each field's hits by id.
    const byId = (results: ReadonlyArray<{ field?: string; tag?: string; result: ReadonlyArray<unknown> }>) =>
      results.map(({ result, ...rest }) => ({ ...rest, result: [...result].sort((x, y) => JSON.stringify(x).localeCompare(JSON.stringify(y))) }));
    const answers = (search: Awaited<ReturnType<typeof library>>) => ({
      found: queries.map((query) => byId(search.recipeSearchIndex.search(query, { enrich: true, limit: 100 }))),
      tagged: ["Winter", "Dessert", "Baking", "chickpeas", "beans"].map((tag) =>
        byId(search.recipeSearchIndex.search({ tag: [{ field: "tags", tag }, { field: "ingredients", tag }] }))),
    });
    // What the index holds: words only a changed recipe had are gone, not left empty.
    const words = (search: Awaited<ReturnType<typeof library>>) => search.recipeSearchIndex.stats();
    const search = await library(start);
    let rows = start;
    for (const [what, id, change] of changes) {
      rows = rows.map((each) => (each.id === id ? { ...each, ...change } : each));
      await search.indexFeedRows(rows);
      const afresh = await library(rows);
      expect(answers(search), what).toEqual(answers(afresh));
      expect(words(search), what).toEqual(words(afresh));
    }
  });
});

describe("the first build over the library", () => {
  it("shows every summary before the words are indexed, reports progress, and ends complete", async () => {
    const search = createRecipeSearch();
    const rows = Array.from({ length: 400 }, (_, i) => row(`r${i}`, `Recipe ${i}`, { method: `stir ${i} times` }));
    const seen: Array<{ readonly complete: boolean; readonly indexed: number; readonly summaries: number }> = [];
    search.subscribeSearchIndexProgress(() =>
      seen.push({ ...search.searchIndexProgress(), summaries: search.allRecipeSummaries().length }),
    );
    expect(search.searchIndexProgress()).toEqual({ complete: false, indexing: true, indexed: 0, total: undefined });
    await search.indexLibrary(rows);
    expect(seen[0]).toEqual({ complete: false, indexing: true, indexed: 0, total: 400, summaries: 0 });
    const counting = seen.filter((entry) => entry.indexed > 0);
    expect(counting.length).toBeGreaterThan(1);
    // Counts only grow, and every summary was there before the first words were counted.
    expect(counting.map((entry) => entry.indexed)).toEqual([...counting.map((entry) => entry.indexed)].sort((a, b) => a - b));
    expect(counting.every((entry) => entry.summaries === 400)).toBe(true);
    expect(seen.at(-1)).toMatchObject({ complete: true, indexing: false, indexed: 400, total: 400 });
    expect(rows.every(({ id }) => search.recipeSearchIndex.contain(id))).toBe(true);
  });

  it("is not complete while recipes handed to it later are still being indexed", async () => {
    const search = createRecipeSearch();
    await search.indexLibrary([row("a", "Soup")]);
    const heard: Array<{ readonly complete: boolean; readonly found: boolean }> = [];
    search.subscribeSearchIndexProgress(() =>
      heard.push({ complete: search.searchIndexProgress().complete, found: search.searchRecipes({ query: "stew" }).length === 1 }),
    );
    await search.indexFeedRows([row("a", "Soup"), row("b", "Stew")]);
    // The new summary shows before its words can be found, and never as complete then.
    expect(heard[0]).toEqual({ complete: false, found: false });
    expect(heard.filter(({ complete, found }) => complete && !found)).toEqual([]);
    expect(heard.at(-1)).toEqual({ complete: true, found: true });
  });

  it("an empty library is complete at once", async () => {
    const search = createRecipeSearch();
    await search.indexLibrary([]);
    expect(search.searchIndexProgress()).toEqual({ complete: true, indexing: false, indexed: 0, total: 0 });
  });
});

describe("recipe search index", () => {
  it("answers the tag form with an empty query and finds words of list entries", async () => {
    const search = await library([
      row("a", "A", { tags: tagged("Vegan", "Quick"), ingredients: [{ item: "2 cups flour" }] }),
      row("b", "B", { tags: tagged("Vegan") }),
      row("c", "C", { tags: tagged("quick") }),
    ]);
    const byTag = search.recipeSearchIndex.search({ tag: [{ field: "tags", tag: "Vegan" }, { field: "tags", tag: "quick" }] });
    expect(byTag.map((entry) => [entry.tag, entry.result])).toEqual([["Vegan", ["a", "b"]], ["quick", ["c"]]]);
    expect(search.recipeSearchIndex.search("flo", { tag: [{ field: "tags", tag: "Quick" }] })).toMatchObject([
      { field: "ingredients", result: ["a"] },
    ]);
  });
});

describe("following the summaries", () => {
  it("tells listeners when a summary was added, replaced or removed, and not for an unchanged feed", async () => {
    const search = createRecipeSearch();
    let calls = 0;
    const stop = search.subscribeRecipeSummaries(() => calls++);
    const soup = row("a", "Soup");
    await search.indexFeedRows([soup]);
    const afterAdd = search.recipeSummariesVersion();
    await search.indexFeedRows([soup]);
    expect([calls, search.recipeSummariesVersion()]).toEqual([1, afterAdd]);
    await search.indexFeedRows([row("a", "Broth")]);
    search.removeRecipes(["a"]);
    search.removeRecipes(["a"]);
    expect(calls).toBe(3);
    stop();
    await search.indexFeedRows([soup]);
    expect(calls).toBe(3);
  });
});
