/**
 * The search index fed live from the store: recipes written through the
 * real store and worker code show up in searches, follow their changes and
 * leave when soft-deleted.
 */
import { describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";
import { createRecipeSearch } from "../../web/data/recipeSearchIndex";
import { asRecipeId, type RecipeId } from "../../web/data/schema";
import { feedParts, feedRanges, firstCards, recipesPerAnswer, syncSearchIndex } from "../../web/data/searchIndexSync";
import { firstCardsFeedQuery, lastChangeQuery, recipeFeedQuery, recipeFeedRowsQuery, recipeIdsQuery, recipeTextSearchQuery } from "../../web/data/recipeQueries";

const setup = async () => {
  const store = createMemoryAppDatabase();
  const { db } = store;
  const search = createRecipeSearch();
  syncSearchIndex(db, search);
  await store.settle();
  const addRecipe = (title: string, extra: { method?: string; rating?: number; tags?: string[]; lines?: string[] } = {}) => {
    const created = db.insert("recipes", { title, method: extra.method ?? "", rating: extra.rating ?? 0 });
    const id = asRecipeId(created.ok ? created.value.id : "");
    for (const tag of extra.tags ?? []) db.insert("recipeTags", { recipeId: id, tag });
    for (const item of extra.lines ?? []) db.insert("ingredients", { recipeId: id, item });
    return id;
  };
  const titles = (query: string, options: { tags?: string[]; minRating?: number } = {}) =>
    search.searchRecipes({ query, ...options }).map((summary) => summary.title);
  /** Waits until a search gives the expected titles. */
  const expectTitles = (query: string, expected: string[]) =>
    vi.waitFor(() => expect(titles(query)).toEqual(expected));
  return { ...store, search, addRecipe, titles, expectTitles };
};

describe("search index fed from the store", () => {
  it("finds parts of words in any field, ignoring accents and case, with tag and rating filters", async () => {
    const { addRecipe, titles, expectTitles } = await setup();
    addRecipe("Pasta", { method: "<p>Toss with sun-dried tomatoes.</p>", rating: 8, tags: ["Quick"] });
    addRecipe("Crème brûlée", { rating: 10, tags: ["dessert"] });
    addRecipe("Tomato soup", { rating: 7, tags: ["vegan"], lines: ["4 tomatoes"] });
    addRecipe("Bread", { lines: ["500 g flour"], tags: ["Baking"] });
    await expectTitles("", ["Bread", "Crème brûlée", "Pasta", "Tomato soup"]);

    // A recipe's summary shows before its words are indexed, in slices of their own.
    await vi.waitFor(() => {
      for (const query of ["tomat", "TOMÁT", "omato"]) expect(titles(query)).toEqual(["Pasta", "Tomato soup"]);
      expect(titles("CREME")).toEqual(["Crème brûlée"]);
      expect(titles("flour")).toEqual(["Bread"]);
    });
    expect(titles("", { tags: ["VEGAN", "quick"] })).toEqual(["Pasta", "Tomato soup"]);
    expect(titles("tomat", { minRating: 8 })).toEqual(["Pasta"]);
    expect(titles("", { minRating: 8 })).toEqual(["Crème brûlée", "Pasta"]);
  });

  it("follows title changes, drops soft-deleted recipes and brings restored ones back", async () => {
    const { db, search, addRecipe, titles, expectTitles } = await setup();
    const soup = addRecipe("Leek soup", { tags: ["Winter"] });
    addRecipe("Salad");
    await expectTitles("soup", ["Leek soup"]);

    db.update("recipes", { id: soup, title: "Leek stew" });
    await expectTitles("stew", ["Leek stew"]);
    expect(titles("soup")).toEqual([]);

    db.update("recipes", { id: soup, isDeleted: 1 });
    await expectTitles("leek", []);
    expect(search.getRecipeSummary(soup)).toBeUndefined();
    expect(search.allRecipeTags()).toEqual([]);
    expect(search.searchSuggestions("stew")).toEqual({ titles: [], tags: [] });

    db.update("recipes", { id: soup, isDeleted: 0 });
    await expectTitles("leek", ["Leek stew"]);
    expect(search.getRecipeSummary(soup)).toMatchObject({ title: "Leek stew", tags: ["Winter"] });
  });

  it("keeps lines, tags and pictures of the summary live", async () => {
    const { db, search, addRecipe, settle } = await setup();
    const id: RecipeId = addRecipe("Toast", { lines: ["bread"], tags: ["Breakfast"] });
    await vi.waitFor(() => expect(search.getRecipeSummary(id)?.ingredients).toEqual(["bread"]));
    const inserted = (image: string, sortOrder: number) => {
      const result = db.insert("images", { relation: "recipes", relationId: id, image, sortOrder });
      if (!result.ok) throw new Error("insert failed");
      return result.value.id;
    };
    const second = inserted("data:b", 2);
    const first = inserted("data:a", 1);
    inserted("", 0);
    db.insert("ingredients", { recipeId: id, item: "butter" });
    await settle();
    await vi.waitFor(() =>
      expect(search.getRecipeSummary(id)).toMatchObject({ pictureIds: [first, second], ingredients: ["bread", "butter"] }),
    );
    // The library holds which pictures there are, never their data.
    expect(JSON.stringify(search.allRecipeSummaries())).not.toContain("data:");
    expect(search.searchSuggestions("break")).toEqual({ titles: [], tags: ["Breakfast"] });
  });
});

describe("after the first build", () => {
  it("a write reads again only the recipes it touched, and the library ends as a fresh build makes it", async () => {
    const store = createMemoryAppDatabase();
    const { db, settle } = store;
    const add = (title: string) => {
      const created = db.insert("recipes", { title, method: `${title} method`, rating: 0 });
      const id = asRecipeId(created.ok ? created.value.id : "");
      db.insert("ingredients", { recipeId: id, item: `${title} line` });
      db.insert("recipeTags", { recipeId: id, tag: `${title} tag` });
      return id;
    };
    const ids = Array.from({ length: 40 }, (_, i) => add(`Recipe ${i}`));
    await settle();
    // Which recipes each feed answer held, once the first build is done.
    let built = false;
    const read: string[][] = [];
    const recorded = {
      ...db,
      loadQuery: async (query: Parameters<typeof db.loadQuery>[0]) => {
        const rows = await db.loadQuery(query);
        if (built && rows.some((row) => "method" in row)) read.push(rows.map((row) => String(row["id"])));
        return rows;
      },
    };
    const search = createRecipeSearch();
    syncSearchIndex(recorded, search);
    await vi.waitFor(() => expect(search.searchIndexProgress().complete).toBe(true));
    await settle();
    built = true;

    const line = await db.loadQuery(db.createQuery((q) => q.selectFrom("ingredients").select("id").where("recipeId", "=", ids[2]!)));
    const writes: Array<[what: string, write: () => void, touched: string[]]> = [
      ["a title", () => db.update("recipes", { id: ids[1]!, title: "Renamed" }), [ids[1]!]],
      ["a line", () => db.update("ingredients", { id: line[0]!["id"] as never, item: "changed line" }), [ids[2]!]],
      ["a new tag", () => db.insert("recipeTags", { recipeId: ids[3]!, tag: "new tag" }), [ids[3]!]],
      ["a picture", () => db.insert("images", { relation: "recipes", relationId: ids[4]!, image: "data:x", sortOrder: 0 }), [ids[4]!]],
      ["a deletion", () => db.update("recipes", { id: ids[5]!, isDeleted: 1 }), []],
      ["a new recipe", () => void add("Fresh"), []],
    ];
    for (const [what, write, touched] of writes) {
      read.length = 0;
      write();
      await settle();
      await vi.waitFor(() => expect(read.flat().length, what).toBeGreaterThanOrEqual(touched.length));
      await settle();
      if (what === "a new recipe") expect(read.flat(), what).toHaveLength(1);
      else expect(read.flat(), what).toEqual(touched);
    }
    // Nor does the worker run any part of the whole feed again along with a write.
    const parts = new Set(feedParts(40).map((range) => recipeFeedQuery(db, range)));
    const rerun = store.sent.flatMap((message) => (message.type === "mutate" ? message.subscribedQueries : []));
    expect(rerun.length).toBeGreaterThan(0);
    expect(rerun.filter((query) => parts.has(query))).toEqual([]);

    const fresh = createRecipeSearch();
    syncSearchIndex(db, fresh);
    await vi.waitFor(() => expect(fresh.searchIndexProgress().complete).toBe(true));
    const byId = (summaries: ReadonlyArray<{ id: string }>) => [...summaries].sort((a, b) => a.id.localeCompare(b.id));
    await vi.waitFor(() => expect(byId(search.allRecipeSummaries())).toEqual(byId(fresh.allRecipeSummaries())));
    expect(search.allRecipeSummaries()).toHaveLength(40);
    // Summaries show before their words are indexed.
    await vi.waitFor(() => {
      for (const query of ["renamed", "changed", "new tag", "fresh"])
        expect(search.searchRecipes({ query }).map((summary) => summary.id), query).toEqual(fresh.searchRecipes({ query }).map((summary) => summary.id));
    });
  });
  it("leaves none of the feed's rows in the store, in the page or in its worker, once they are indexed", async () => {
    const { db, sent, settle, search, addRecipe, expectTitles } = await setup();
    const ids = ["Bread", "Cake", "Dal"].map((title) => addRecipe(title, { method: `<p>${title} method</p>`, lines: [`${title} line`], tags: ["Baking"] }));
    await settle();
    const fresh = createRecipeSearch();
    syncSearchIndex(db, fresh);
    await vi.waitFor(() => expect(fresh.searchIndexProgress().complete).toBe(true));
    db.update("recipes", { id: ids[1]!, title: "Carrot cake" });
    await expectTitles("carrot", ["Carrot cake"]);
    await vi.waitFor(() => expect(fresh.searchRecipes({ query: "carrot" })).toHaveLength(1));
    await settle();
    expect(search.allRecipeSummaries()).toHaveLength(3);

    // The page drops a released query's rows once its worker said it forgot its own.
    const released = new Set(sent.flatMap((message) => (message.type === "releaseQueries" ? message.queries : [])));
    for (const range of feedParts(3)) expect(released.has(recipeFeedQuery(db, range))).toBe(true);
    const asked = new Set(sent.flatMap((message) => (message.type === "query" ? message.queries : [])));
    const held = [...asked].filter((query) => db.getQueryRows(query).length > 0);
    // What stays is what the feed follows: the newest change, and the library's ids the recipes screen lists.
    expect(held.sort()).toEqual([lastChangeQuery(db), recipeIdsQuery(db)].sort());
  });

  it("reads each recipe a run of writes touched once, however many of its rows changed", async () => {
    const store = createMemoryAppDatabase();
    const { db, settle } = store;
    await settle();
    const feedAnswers: string[][] = [];
    const recorded = {
      ...db,
      loadQuery: async (query: Parameters<typeof db.loadQuery>[0]) => {
        const rows = await db.loadQuery(query);
        if (rows.some((row) => "method" in row)) feedAnswers.push(rows.map((row) => String(row["id"])));
        return rows;
      },
    };
    const search = createRecipeSearch();
    syncSearchIndex(recorded, search);
    await vi.waitFor(() => expect(search.searchIndexProgress().complete).toBe(true));
    feedAnswers.length = 0;

    // One transaction, as an import writes: each recipe with a dozen lines, two tags and a picture.
    const ids = Array.from({ length: 60 }, (_, i) => {
      const created = db.insert("recipes", { title: `Recipe ${i}`, method: "stir", rating: 0 });
      return asRecipeId(created.ok ? created.value.id : "");
    });
    for (const id of ids) {
      for (let line = 0; line < 12; line++) db.insert("ingredients", { recipeId: id, item: `line ${line}`, position: line });
      ["dinner", "quick"].forEach((tag, position) => db.insert("recipeTags", { recipeId: id, tag, position }));
      db.insert("images", { relation: "recipes", relationId: id, image: "data:x", sortOrder: 0 });
    }
    await settle();
    await vi.waitFor(() => expect(search.allRecipeSummaries()).toHaveLength(60));
    await settle();
    expect(search.getRecipeSummary(ids[59]!)).toMatchObject({ ingredients: Array.from({ length: 12 }, (_, line) => `line ${line}`), tags: ["dinner", "quick"] });
    // 900 changed rows, 60 recipes: one feed answer holding each recipe once.
    expect(feedAnswers).toHaveLength(1);
    expect([...feedAnswers[0]!].sort()).toEqual([...ids].sort());
  });
  it("reads every part of a large run and shows all its summaries before indexing their words", async () => {
    const store = createMemoryAppDatabase();
    const { db, settle } = store;
    await settle();
    const search = createRecipeSearch();
    // What each indexing was handed, and how many summaries the library held as it began.
    const indexed: Array<{ rows: number; summaries: number }> = [];
    const target = {
      ...search,
      indexFeedRows: (rows: Parameters<typeof search.indexFeedRows>[0]) => {
        indexed.push({ rows: rows.length, summaries: search.allRecipeSummaries().length });
        return search.indexFeedRows(rows);
      },
    };
    syncSearchIndex(db, target);
    await vi.waitFor(() => expect(search.searchIndexProgress().complete).toBe(true));
    indexed.length = 0;

    const count = recipesPerAnswer + 20;
    for (let i = 0; i < count; i++) {
      const created = db.insert("recipes", { title: `Recipe ${i}`, method: "stir", rating: 0 });
      db.insert("ingredients", { recipeId: asRecipeId(created.ok ? created.value.id : ""), item: i === count - 1 ? "quinces" : "flour" });
    }
    await settle();
    await vi.waitFor(() => expect(search.searchRecipes({ query: "quinces" })).toHaveLength(1));
    expect(search.allRecipeSummaries()).toHaveLength(count);
    // Two parts of the feed, indexed as one: no part waited for the words of another.
    expect(indexed).toEqual([{ rows: count, summaries: 0 }]);
  });
});

describe("the store's answer while the index is built", () => {
  it("finds recipes holding every word in any field, line or tag, narrowed by tags, by title", async () => {
    const { db, addRecipe, settle } = await setup();
    addRecipe("Pasta", { method: "<p>Toss with sun-dried TOMATOES.</p>", tags: ["Quick"] });
    addRecipe("Tomato soup", { tags: ["Vegan"], lines: ["4 tomatoes", "1 onion"] });
    addRecipe("Bread", { lines: ["500 g flour"], tags: ["Baking"] });
    const gone = addRecipe("Tomato tart", { tags: ["Quick"] });
    db.update("recipes", { id: gone, isDeleted: 1 });
    const lineGone = addRecipe("Onion tart");
    await settle();
    const ingredientRows = await db.loadQuery(db.createQuery((q) => q.selectFrom("ingredients").select("id").where("item", "=", "1 onion")));
    db.update("ingredients", { id: ingredientRows[0]!["id"] as never, isDeleted: 1 });
    db.insert("ingredients", { recipeId: lineGone, item: "2 onions" });
    await settle();
    const titles = async (text: string, tags: string[] = []) => {
      const rows = await db.loadQuery(recipeTextSearchQuery(db, text, tags, 50));
      const byId = new Map((await db.loadQuery(db.createQuery((q) => q.selectFrom("recipes").select(["id", "title"])))).map((row) => [row["id"], row["title"]]));
      return rows.map((row) => byId.get(row["id"]));
    };
    const cases: Array<[text: string, tags: string[], expected: string[]]> = [
      ["tomat", [], ["Pasta", "Tomato soup"]], // a method in capitals, a title; the deleted recipe left out
      ["TOMATO soup", [], ["Tomato soup"]],
      ["tomatoes flour", [], []], // every word must be found
      ["onion", [], ["Onion tart"]], // a deleted line no longer counts
      ["baking", [], ["Bread"]], // a tag
      ["  4 tomatoes, ", [], ["Tomato soup"]],
      ["tomat", ["Quick"], ["Pasta"]],
      ["", ["Vegan", "Baking"], ["Bread", "Tomato soup"]],
      ["50%_", [], ["Bread"]], // pattern characters are not words
    ];
    for (const [text, tags, expected] of cases) expect(await titles(text, tags), `${text} ${tags.join()}`).toEqual(expected);
  });
});

describe("feed parts", () => {
  const contains = ({ from, to }: { from?: string; to?: string }, id: string) =>
    (from === undefined || id >= from) && (to === undefined || id < to);

  it.each([
    ["16 parts", feedRanges(16), 16],
    ["an empty library's feed", feedParts(0), 16],
    ["10,000 recipes' feed", feedParts(10_000), 40],
    ["50,000 recipes' feed", feedParts(50_000), 200],
  ])("put every id into exactly one of %s", (_, ranges, parts) => {
    expect(ranges).toHaveLength(parts);
    const characters = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    const ids = [...characters].flatMap((c) => [c, ...[...characters].flatMap((d) => [`${c}${d}AAAAAAAAAAAAAAAAAAAA`, `${c}${d}zzzzzzzzzzzzzzzzzzzz`])]);
    for (const id of ids.concat(["", " ", "~~"])) expect(ranges.filter((range) => contains(range, id)), id).toHaveLength(1);
  });

  it("feed the index with recipes of every part, edge ids included", async () => {
    const { db, search, settle } = await setup();
    const ids = ["-AAAAAAAAAAAAAAAAAAAAA", "9zzzzzzzzzzzzzzzzzzzzw", "AAAAAAAAAAAAAAAAAAAAAA", "_AAAAAAAAAAAAAAAAAAAAA", "zzzzzzzzzzzzzzzzzzzzzw"];
    for (const [i, id] of ids.entries())
      db.upsert("recipes", { id: id as RecipeId, title: `Edge ${"abcde"[i]}`, description: null, method: "", rating: 0, url: null, prepTime: null, cookTime: null, totalTime: null, servings: null });
    await settle();
    await vi.waitFor(() => expect(search.allRecipeSummaries().map((summary) => summary.id).sort()).toEqual([...ids].sort()));
  });
});

describe("the first build", () => {
  it("reads the given recipes' feed rows with their lines and tags, skipping deleted recipes", async () => {
    const { db, addRecipe, settle } = await setup();
    const bread = addRecipe("Bread", { lines: ["500 g flour"], tags: ["Baking"] });
    const cake = addRecipe("Cake");
    const gone = addRecipe("Gone");
    addRecipe("Dal");
    db.update("recipes", { id: gone, isDeleted: 1 });
    await settle();
    const rows = (await db.loadQuery(recipeFeedRowsQuery(db, [cake, gone, bread]))) as ReadonlyArray<Record<string, unknown>>;
    expect(rows.map((row) => row["title"]).sort()).toEqual(["Bread", "Cake"]);
    expect(rows.find((row) => row["id"] === bread)).toMatchObject({ ingredients: [{ item: "500 g flour" }], tags: [{ tag: "Baking" }] });
  });

  it("shows the first cards' summaries, in title order, before the rest of the feed is answered", async () => {
    const maker = createMemoryAppDatabase().db;
    const row = (id: string, title: string) => ({ id, title, method: "", rating: 0, ingredients: [], tags: [], pictures: [] });
    const answers = new Map<string, ReadonlyArray<unknown>>([
      [lastChangeQuery(maker), [{ last: 0 }]],
      [recipeIdsQuery(maker), [{ id: "r2" }, { id: "r1" }]],
      [firstCardsFeedQuery(maker, firstCards), [row("r2", "Apple pie"), row("r1", "Bread")]],
    ]);
    const db = {
      createQuery: maker.createQuery,
      subscribeQuery: () => () => () => {},
      getQueryRows: () => [],
      releaseQueries: () => {},
      // No part of the feed is ever answered.
      loadQuery: (query: string) => (answers.has(query) ? Promise.resolve(answers.get(query)) : new Promise(() => {})),
    };
    const search = createRecipeSearch();
    void syncSearchIndex(db as never, search);
    await vi.waitFor(() => expect(search.allRecipeSummaries().map((summary) => summary.title)).toEqual(["Apple pie", "Bread"]));
    expect(search.searchIndexProgress().complete).toBe(false);
  });

  it("asks with the first screen's queries where the history stands and the first cards' rows, then for each part in the background once the one before is answered", async () => {
    // A store whose answers wait until released; it records what each flush sent, and whether in the background.
    const asked: Array<Array<[query: string, background: boolean]>> = [];
    let batch: Array<[string, boolean]> = [];
    const pending: Array<() => void> = [];
    const db = {
      createQuery: createMemoryAppDatabase().db.createQuery,
      subscribeQuery: () => () => () => {},
      getQueryRows: () => [],
      releaseQueries: () => {},
      loadQuery: (query: string, options?: { background?: boolean }) => {
        if (batch.length === 0)
          queueMicrotask(() => {
            asked.push(batch);
            batch = [];
          });
        batch.push([query, options?.background === true]);
        return new Promise<ReadonlyArray<unknown>>((resolve) => pending.push(() => resolve([])));
      },
    };
    const search = createRecipeSearch();
    syncSearchIndex(db as never, search);
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    expect(asked[0]).toEqual([
      [lastChangeQuery(db), false],
      [recipeIdsQuery(db), false],
      [firstCardsFeedQuery(db, firstCards), false],
    ]);
    const parts = feedParts(0);
    for (const [part, range] of parts.entries()) {
      for (const release of pending.splice(0)) release();
      await vi.waitFor(() => expect(asked).toHaveLength(part + 2));
      await new Promise((resolve) => setTimeout(resolve, 0));
      // Alone, and nothing more until it is answered.
      expect(asked.slice(part + 1)).toEqual([[[recipeFeedQuery(db, range), true]]]);
    }
    for (const release of pending.splice(0)) release();
    await vi.waitFor(() => expect(search.searchIndexProgress().complete).toBe(true));
  });
});

describe("overlapping refreshes", () => {
  it("never bring back a recipe deleted while an older refresh was still indexing it", async () => {
    const search = createRecipeSearch();
    const rows = Array.from({ length: 3000 }, (_, i) => ({ id: `r${i}`, title: `Recipe ${i}`, method: "stir well" }));
    let newest = 0;
    const first = ++newest;
    const older = search.indexFeedRows(rows, () => first !== newest);
    // The last recipe is deleted: a newer feed without it, and its removal.
    await new Promise((resolve) => setTimeout(resolve, 0));
    const second = ++newest;
    const newer = search.indexFeedRows(rows.slice(0, -1), () => second !== newest);
    search.removeRecipes(["r2999"]);
    await Promise.all([older, newer]);
    expect(search.getRecipeSummary("r2999" as never)).toBeUndefined();
    expect(search.recipeSearchIndex.contain("r2999")).toBe(false);
    expect(search.allRecipeSummaries()).toHaveLength(2999);
  });
});

describe("a search typed at any moment while recipes are added", () => {
  it("finds every recipe the library lists, or the index says it is not complete", async () => {
    const { db, settle, live } = createMemoryAppDatabase();
    // The library as the recipes screen lists it.
    const listed = live(recipeIdsQuery(db));
    const search = createRecipeSearch();
    syncSearchIndex(db, search);
    await vi.waitFor(() => expect(search.searchIndexProgress().complete).toBe(true));

    // Each turn of the page's event loop, as a search typed then would be answered.
    const seen = { complete: 0, incomplete: 0 };
    const problems: string[] = [];
    let writing = true;
    const watching = (async () => {
      while (writing) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        if (!search.searchIndexProgress().complete) {
          seen.incomplete++;
          continue;
        }
        seen.complete++;
        const ids = listed().map((row) => String(row["id"]));
        const found = new Set(search.searchRecipes({ query: "BUCKWH", limit: 1000, suggest: false }).map((summary) => summary.id));
        const missing = ids.filter((id) => !found.has(id as RecipeId));
        if (missing.length > 0) problems.push(`${missing.length} of ${ids.length} listed recipes not found`);
      }
    })();

    // Batches a turn apart, as an import writes them, and an edit among them.
    const first = db.insert("recipes", { title: "Kasha", method: "", rating: 0 });
    for (let batch = 0; batch < 6; batch++) {
      for (let i = 0; i < 10; i++) {
        const created = db.insert("recipes", { title: `Groats ${batch}.${i}`, method: "<p>Toast the buckwheat.</p>", rating: 0 });
        db.insert("ingredients", { recipeId: asRecipeId(created.ok ? created.value.id : ""), item: "1 cup buckwheat" });
      }
      if (batch === 3 && first.ok) db.update("recipes", { id: first.value.id as RecipeId, method: "Buckwheat, boiled" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await settle();
    await vi.waitFor(() => expect(search.searchRecipes({ query: "buckwheat", limit: 1000 })).toHaveLength(61));
    writing = false;
    await watching;
    expect(problems).toEqual([]);
    expect(seen.incomplete).toBeGreaterThan(0);
    expect(search.searchIndexProgress().complete).toBe(true);
  });

  it("says it is indexing once catching up with a write takes long, and is complete once it is done", async () => {
    const { db, settle } = createMemoryAppDatabase();
    // Reads of recipes' feed rows wait until let go, once the first build is over.
    let holding = false;
    const held: Array<() => void> = [];
    const slowFeed = {
      ...db,
      loadQuery: async (query: Parameters<typeof db.loadQuery>[0]) => {
        const rows = await db.loadQuery(query);
        if (holding && rows.some((row) => "method" in row)) await new Promise<void>((resolve) => held.push(resolve));
        return rows;
      },
    };
    const search = createRecipeSearch();
    syncSearchIndex(slowFeed, search);
    await vi.waitFor(() => expect(search.searchIndexProgress()).toMatchObject({ complete: true, indexing: false }));
    holding = true;
    const states: string[] = [];
    search.subscribeSearchIndexProgress(() => {
      const { complete, indexing } = search.searchIndexProgress();
      const state = complete ? "complete" : indexing ? "indexing" : "behind";
      if (states.at(-1) !== state) states.push(state);
    });

    db.insert("recipes", { title: "Kasha", method: "Toast the buckwheat", rating: 0 });
    // First behind but not worth saying (a screen waits for it), then saying so.
    await vi.waitFor(() => expect(states).toEqual(["behind", "indexing"]));
    await vi.waitFor(() => expect(held).toHaveLength(1));
    for (const release of held.splice(0)) release();
    await settle();
    await vi.waitFor(() => expect(states).toEqual(["behind", "indexing", "complete"]));
    expect(search.searchRecipes({ query: "buckwh" }).map((summary) => summary.title)).toEqual(["Kasha"]);
  });
});
