/**
 * Ingredient lines and tags read back in the order written, for every way
 * they are written, against the real store and worker code: 20 lines and 12
 * tags written in one batch share their creation millisecond, so any order
 * that falls back to the random row ids shows at once.
 */
import { describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase, type MemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";
import { toRecipeDetail } from "../../web/data/recipeDetail";
import { recipeDetailQuery, recipeFeedQuery } from "../../web/data/recipeQueries";
import { asRecipeId, type RecipeId } from "../../web/data/schema";
import { writeImportedRecipe } from "../../web/import/insertImportedRecipe";
import { parseExtensionRecipe } from "../../web/import/webPage/extensionBridge";
import { saveExtractedRecipe } from "../../web/import/webPage/saveExtractedRecipe";
import { liveIngredientLines } from "../../web/planning/plannedRecipes";
import { createRecipeTag, saveIngredientLinesTo } from "../../web/recipes/sheet/recipeRows";
import { createRandomBytes } from "../../web/store";
import { createAppOwner, createOwnerSecret } from "../../web/store/sync/OwnerKeys";
import { createMemoryLink } from "../relay/MemoryLink";
import { createRelayCore } from "../relay/RelayCore";

// The page's own store would start a browser worker; these tests bring their own.
vi.mock("../../web/data/appDatabase", () => ({ appDatabase: {} }));

const lines = Array.from({ length: 20 }, (_, i) => `${i + 1} step ${String.fromCharCode(122 - i)}`);
const tags = Array.from({ length: 12 }, (_, i) => `Tag ${String.fromCharCode(90 - i)}`);

const readBack = async (store: MemoryAppDatabase, id: RecipeId) => {
  const query = recipeDetailQuery(store.db, id);
  store.db.subscribeQuery(query)(() => {});
  await store.db.loadQuery(query);
  await store.settle();
  const detail = toRecipeDetail(store.db.getQueryRows(query)[0])!;
  return { lines: detail.ingredients.map((line) => line.item), tags: detail.tags.map((entry) => entry.tag) };
};

/** The other readers: the search feed (cards, magazines) and the grocery and plan lists. */
const otherReaders = async (store: MemoryAppDatabase, id: RecipeId) => {
  const feed = await store.db.loadQuery(recipeFeedQuery(store.db));
  const planned = await store.db.loadQuery(
    store.db.createQuery((q) =>
      q
        .selectFrom("recipes")
        .select((eb) => [liveIngredientLines(eb).as("ingredients")])
        .where("recipes.id", "=", id),
    ),
  );
  const row = feed.find((r) => r["id"] === id)!;
  return {
    feedLines: (row["ingredients"] as Array<{ item: string }>).map((line) => line.item),
    feedTags: (row["tags"] as Array<{ tag: string }>).map((entry) => entry.tag),
    plannedLines: (planned[0]!["ingredients"] as Array<{ item: string }>).map((line) => line.item),
  };
};

type Writer = (store: MemoryAppDatabase) => Promise<RecipeId>;

const newRecipe = (store: MemoryAppDatabase, title = "Soup") => {
  const created = store.db.insert("recipes", { title, method: "", rating: 0 });
  return asRecipeId(created.ok ? created.value.id : "");
};

const writers: Array<[string, Writer]> = [
  [
    "the editor (lines pasted at once, tags added one after another)",
    async (store) => {
      const id = newRecipe(store);
      saveIngredientLinesTo(store.db, id, [], lines);
      // Quick entries: each tag in the same task, before any comes back from the store.
      tags.forEach((tag, position) => createRecipeTag(store.db, id, tag, position));
      return id;
    },
  ],
  [
    "an export file",
    async (store) => {
      const written = await writeImportedRecipe(
        { sourceId: "1", title: "Soup", directions: "", rating: 0, ingredients: lines, categories: tags },
        { importRatings: true, trimRecipeName: false },
        { db: store.db, resizeImage: async (address) => address },
      );
      expect(await written!.stored).toBe(true);
      return written!.id;
    },
  ],
  [
    "a web page",
    async (store) =>
      saveExtractedRecipe({ title: "Soup", ingredients: lines, categories: tags, images: [], instructions: "", rating: 0 }, undefined, {
        db: store.db,
        fetchPage: () => Promise.reject(new Error("offline")),
        resizeImage: async (address) => address,
      }),
  ],
  [
    "the extension bridge",
    async (store) =>
      saveExtractedRecipe(
        parseExtensionRecipe({ title: "Soup", ingredients: lines, categories: tags, images: [] })!,
        "https://example.test/soup",
        { db: store.db, fetchPage: () => Promise.reject(new Error("offline")), resizeImage: async (address) => address },
      ),
  ],
];


describe("lines and tags come back in the order written", () => {
  it.each(writers)("written by %s", async (_, write) => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const id = await write(store);
    await store.settle();
    expect(await readBack(store, id)).toEqual({ lines, tags });
    expect(await otherReaders(store, id)).toEqual({ feedLines: lines, feedTags: tags, plannedLines: lines });
  });

  it.each(writers)("written by %s on another device and received by sync", async (_, write) => {
    const relay = createRelayCore();
    const link = createMemoryLink(relay);
    const owner = createAppOwner(createOwnerSecret(createRandomBytes()));
    const device = () =>
      createMemoryAppDatabase(
        { transports: [{ type: "WebSocket", url: "memory://relay" }], externalAppOwner: owner },
        { createWebSocket: link.createWebSocket },
      );
    const [writer, reader] = [device(), device()];
    await Promise.all([writer.settle(), reader.settle(), link.idle()]);
    const id = await write(writer);
    await writer.settle();
    await vi.waitFor(
      async () => {
        await link.idle();
        await reader.settle();
        expect(reader.sql(`select count(*) n from ingredients where recipeId = '${id}'`)[0]).toEqual({ n: 20 });
        expect(reader.sql(`select count(*) n from recipeTags where recipeId = '${id}'`)[0]).toEqual({ n: 12 });
      },
      { timeout: 60_000, interval: 50 },
    );
    expect(await readBack(reader, id)).toEqual({ lines, tags });
  }, 120_000);

  it("keeps the creation order of rows stored without a position, and adds new lines after them", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const id = newRecipe(store);
    const old = ["2 eggs", "1 onion", "salt", "a knob of butter"];
    for (const item of old) {
      // Written before the column existed: one line per task, each a little later.
      store.advanceClock(5);
      store.db.insert("ingredients", { recipeId: id, item });
      store.db.insert("recipeTags", { recipeId: id, tag: `Old ${item}` });
      await store.settle();
    }
    expect(await readBack(store, id)).toEqual({ lines: old, tags: old.map((item) => `Old ${item}`) });

    const current = store.sql(`select id, item, position from ingredients where recipeId = '${id}'`) as never;
    saveIngredientLinesTo(store.db, id, current, [...old, ...lines.slice(0, 5)]);
    await store.settle();
    expect((await readBack(store, id)).lines).toEqual([...old, ...lines.slice(0, 5)]);
  });

  it("puts lines added later after the older ones even when the clock stamps them in the same millisecond", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    // A device whose clock ran a minute ahead wrote the recipe; this one's clock is behind it, so its
    // next stamps keep that millisecond and only count up.
    store.advanceClock(60_000);
    const id = newRecipe(store);
    saveIngredientLinesTo(store.db, id, [], lines.slice(0, 10));
    await store.settle();
    store.advanceClock(-60_000);
    const current = store.sql(`select id, item, position from ingredients where recipeId = '${id}'`) as never;
    saveIngredientLinesTo(store.db, id, current, lines);
    await store.settle();
    // The added lines share the millisecond of the last older one.
    const stamps = store.sql(`select item, createdAt from ingredients where recipeId = '${id}' order by createdAt`);
    const stampOf = (item: string) => stamps.find((row) => row["item"] === item)!["createdAt"];
    expect(new Set(lines.slice(9).map(stampOf)).size).toBe(1);
    expect((await readBack(store, id)).lines).toEqual(lines);
  });
});
