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
import type { StoredLine } from "../../web/recipes/sheet/ingredientLines";
import { createRecipeTag, recipeIngredientRowsQuery, saveIngredientLinesTo } from "../../web/recipes/sheet/recipeRows";
import { createRandomBytes } from "../../web/store";
import type { DbChange } from "../../web/store/types/dbChange";
import { createAppOwner, createOwnerSecret } from "../../web/store/sync/ownerKeys";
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

/** Saves `lines` from an editor that opened on `rows`, the rows stored now. */
const saveOver = (store: MemoryAppDatabase, id: RecipeId, rows: ReadonlyArray<StoredLine>, lines: ReadonlyArray<string>) =>
  saveIngredientLinesTo(store.db, id, rows, lines, rows);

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
      saveOver(store, id, [], lines);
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
    // Each row at its index from 0, as an edit on any device places what it shows: that edit then
    // rewrites only what it changes, not every row (and with them a move made meanwhile elsewhere).
    const places = (table: string, column: string, written: ReadonlyArray<string>) => {
      const stored = new Map(store.sql(`select ${column} text, position from ${table} where recipeId = '${id}'`).map((row) => [row["text"], row["position"]]));
      return written.map((text) => stored.get(text));
    };
    expect([places("ingredients", "item", lines), places("recipeTags", "tag", tags)]).toEqual([[...lines.keys()], [...tags.keys()]]);
  });

  // Placed rows a, b and c, and a row x stored with a position of its own, written before or after them.
  it.each([
    ["a place in the list", 1, "after", ["a", "b", "x", "c"]],
    ["the largest safe integer", Number.MAX_SAFE_INTEGER, "before", ["a", "b", "c", "x"]],
    ["a fraction", 0.5, "after", ["a", "b", "c", "x"]],
    ["a number past the safe integers", 2 ** 53, "before", ["x", "a", "b", "c"]],
    ["a negative number", -1, "after", ["a", "b", "c", "x"]],
  ] as const)("reads %s as a position only if it is a safe integer from 0 on", async (_, position, written, expected) => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const id = newRecipe(store);
    const add = async (item: string, place: number) => {
      store.advanceClock(5);
      store.db.insert("ingredients", { recipeId: id, item, position: place });
      store.db.insert("recipeTags", { recipeId: id, tag: item, position: place });
      await store.settle();
    };
    if (written === "before") await add("x", position);
    for (const [place, item] of ["a", "b", "c"].entries()) await add(item, place);
    if (written === "after") await add("x", position);
    expect(await readBack(store, id)).toEqual({ lines: expected, tags: expected });
  });

  it("keeps the order shown when a tag is added after tags that shared a place", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const id = newRecipe(store);
    // Places as peers may leave them: a gap, and a tag added later at a place already taken.
    for (const [tag, position] of [["Soup", 0], ["Winter", 2], ["Quick", 0]] as const) {
      store.advanceClock(5);
      store.db.insert("recipeTags", { recipeId: id, tag, position });
      await store.settle();
    }
    const { tags: shown } = toRecipeDetail((await store.db.loadQuery(recipeDetailQuery(store.db, id)))[0])!;
    expect(shown.map((entry) => entry.tag)).toEqual(["Soup", "Quick", "Winter"]);
    createRecipeTag(store.db, id, "Vegan", shown.length, shown);
    await store.settle();
    expect((await readBack(store, id)).tags).toEqual(["Soup", "Quick", "Winter", "Vegan"]);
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
    saveOver(store, id, current, [...old, ...lines.slice(0, 5)]);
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
    saveOver(store, id, [], lines.slice(0, 10));
    await store.settle();
    store.advanceClock(-60_000);
    const current = store.sql(`select id, item, position from ingredients where recipeId = '${id}'`) as never;
    saveOver(store, id, current, lines);
    await store.settle();
    // The added lines share the millisecond of the last older one.
    const stamps = store.sql(`select item, createdAt from ingredients where recipeId = '${id}' order by createdAt`);
    const stampOf = (item: string) => stamps.find((row) => row["item"] === item)!["createdAt"];
    expect(new Set(lines.slice(9).map(stampOf)).size).toBe(1);
    expect((await readBack(store, id)).lines).toEqual(lines);
  });
});

/**
 * What the cook sees after a save, on the device that saved and on one that
 * receives it by sync. Every reader of a recipe's lines (the sheet, cook
 * mode, print, copy and the grocery dialog through the detail; cards and
 * magazines through the feed; plans and menus through their lists) gets the
 * order the editor showed.
 */
describe("lines and tags across devices keep the order the editor showed", () => {
  const five = ["500 g beef mince", "2 red onions, sliced", "1 tin tomatoes", "2 tbsp tomato paste", "salt"];

  type Options = Parameters<typeof createMemoryAppDatabase>[1];
  const devices = async (count: number, options: Array<Options> = []) => {
    const relay = createRelayCore();
    const link = createMemoryLink(relay);
    const owner = createAppOwner(createOwnerSecret(createRandomBytes()));
    const stores = Array.from({ length: count }, (_, i) =>
      createMemoryAppDatabase(
        { transports: [{ type: "WebSocket", url: "memory://relay" }], externalAppOwner: owner },
        { ...options[i], createWebSocket: link.createWebSocket },
      ),
    );
    await Promise.all([...stores.map((store) => store.settle()), link.idle()]);
    return { stores, link };
  };

  /** The rows the editor saves against, as its hook reads them. */
  const editorRows = async (store: MemoryAppDatabase, id: RecipeId) =>
    (await store.db.loadQuery(recipeIngredientRowsQuery(store.db, id))) as unknown as StoredLine[];

  const everyReader = async (store: MemoryAppDatabase, id: RecipeId) => {
    const { lines: detailLines, tags: detailTags } = await readBack(store, id);
    const { feedLines, feedTags, plannedLines } = await otherReaders(store, id);
    return { detailLines, feedLines, plannedLines, detailTags, feedTags };
  };

  /** Waits until every device's every reader shows `expected`. */
  const expectEverywhere = async (
    link: ReturnType<typeof createMemoryLink>,
    stores: ReadonlyArray<MemoryAppDatabase>,
    id: RecipeId,
    lines: ReadonlyArray<string>,
    tags: ReadonlyArray<string> = [],
  ) => {
    const expected = { detailLines: lines, feedLines: lines, plannedLines: lines, detailTags: tags, feedTags: tags };
    await vi.waitFor(
      async () => {
        await link.idle();
        await Promise.all(stores.map((store) => store.settle()));
        for (const store of stores) expect(await everyReader(store, id)).toEqual(expected);
      },
      { timeout: 60_000, interval: 50 },
    );
  };

  const recipeWithLines = async (link: ReturnType<typeof createMemoryLink>, stores: ReadonlyArray<MemoryAppDatabase>, items: ReadonlyArray<string>) => {
    const [writer] = stores;
    const id = newRecipe(writer!);
    saveOver(writer!, id, [], items);
    await expectEverywhere(link, stores, id, items);
    return id;
  };

  it.each([
    ["an edited middle line keeps its place", (lines: string[]) => [lines[0]!, "3 red onions, sliced", ...lines.slice(2)]],
    ["a line moved up stays where it was moved", (lines: string[]) => [lines[0]!, lines[3]!, lines[1]!, lines[2]!, lines[4]!]],
    ["a line moved to the end stays there", (lines: string[]) => [...lines.slice(1), lines[0]!]],
    ["an edit and a move in one save", (lines: string[]) => [lines[0]!, lines[4]!, "3 red onions, sliced", lines[2]!, lines[3]!]],
    ["a line added between two others", (lines: string[]) => [...lines.slice(0, 2), "1 bay leaf", ...lines.slice(2)]],
    ["a removed line and a new last one", (lines: string[]) => [...lines.slice(0, 2), ...lines.slice(3), "pepper"]],
  ])("%s, here and on the other device", async (_, edit) => {
    const { stores, link } = await devices(2);
    const [editor, other] = stores as [MemoryAppDatabase, MemoryAppDatabase];
    const id = await recipeWithLines(link, stores, five);
    const edited = edit([...five]);
    saveOver(editor, id, await editorRows(editor, id), edited);
    await expectEverywhere(link, [editor, other], id, edited);
    // Edited again on the device that received it: still as shown.
    const again = [...edited].reverse();
    saveOver(other, id, await editorRows(other, id), again);
    await expectEverywhere(link, [editor, other], id, again);
  }, 120_000);

  it("keeps lines added on two devices at once, in one order on both, each where it was added", async () => {
    const { stores, link } = await devices(2);
    const [a, b] = stores as [MemoryAppDatabase, MemoryAppDatabase];
    const id = await recipeWithLines(link, stores, five);
    const [rowsA, rowsB] = [await editorRows(a, id), await editorRows(b, id)];
    // Neither has seen the other's line when it saves.
    saveOver(a, id, rowsA, ["1 bay leaf", ...five]);
    saveOver(b, id, rowsB, [...five, "pepper"]);
    await expectEverywhere(link, stores, id, ["1 bay leaf", ...five, "pepper"]);

    // Both add at the same place: both lines stay, in the same order on each device.
    const [againA, againB] = [await editorRows(a, id), await editorRows(b, id)];
    const shown = ["1 bay leaf", ...five, "pepper"];
    saveOver(a, id, againA, [...shown.slice(0, 3), "a pinch of sugar", ...shown.slice(3)]);
    saveOver(b, id, againB, [...shown.slice(0, 3), "1 tsp cumin", ...shown.slice(3)]);
    await vi.waitFor(
      async () => {
        await link.idle();
        await Promise.all(stores.map((store) => store.settle()));
        const [linesA, linesB] = [(await readBack(a, id)).lines, (await readBack(b, id)).lines];
        expect(linesA).toEqual(linesB);
        expect(linesA.slice(3, 5).sort()).toEqual(["1 tsp cumin", "a pinch of sugar"]);
        expect([...linesA.slice(0, 3), ...linesA.slice(5)]).toEqual(shown);
      },
      { timeout: 60_000, interval: 50 },
    );
  }, 120_000);

  // Both editors open on the same five lines; B saves once A's save has reached it, or before.
  it.each([
    ["A adds a line, B edits another", [...five, "olive oil A3"], [five[0]!, "3 red onions, sliced", ...five.slice(2)], [five[0]!, "3 red onions, sliced", ...five.slice(2), "olive oil A3"]],
    [
      "A changes line 1 and adds a line, B changes line 3",
      ["400 g beef mince", ...five.slice(1), "olive oil"],
      [...five.slice(0, 2), "2 tins tomatoes", ...five.slice(3)],
      ["400 g beef mince", five[1]!, "2 tins tomatoes", ...five.slice(3), "olive oil"],
    ],
    [
      "A moves the last line to the top, B changes line 3",
      [five[4]!, ...five.slice(0, 4)],
      [...five.slice(0, 2), "2 tins tomatoes", ...five.slice(3)],
      [five[4]!, five[0]!, five[1]!, "2 tins tomatoes", five[3]!],
    ],
  ])("%s: every change kept on both devices", async (_, onA, onB, expected) => {
    for (const seen of [true, false]) {
      const { stores, link } = await devices(2);
      const [a, b] = stores as [MemoryAppDatabase, MemoryAppDatabase];
      const id = await recipeWithLines(link, stores, five);
      const [startA, startB] = [await editorRows(a, id), await editorRows(b, id)];
      saveIngredientLinesTo(a.db, id, startA, onA, startA);
      if (seen) await expectEverywhere(link, stores, id, onA);
      saveIngredientLinesTo(b.db, id, startB, onB, await editorRows(b, id));
      await expectEverywhere(link, stores, id, expected);
    }
  }, 240_000);

  it.each([
    ["one older line and tag", ["2 eggs"]],
    ["three older lines and tags", ["2 eggs", "1 onion", "salt"]],
  ])("adds a line and a tag after %s", async (_, older) => {
    const { stores, link } = await devices(2);
    const [editor] = stores as [MemoryAppDatabase, MemoryAppDatabase];
    const id = await recipeWithLines(link, stores, older);
    older.forEach((tag, position) => createRecipeTag(editor.db, id, `Tag ${tag}`, position));
    await expectEverywhere(link, stores, id, older, older.map((tag) => `Tag ${tag}`));
    saveOver(editor, id, await editorRows(editor, id), [...older, "pepper"]);
    const { tags: shown } = toRecipeDetail((await editor.db.loadQuery(recipeDetailQuery(editor.db, id)))[0])!;
    createRecipeTag(editor.db, id, "Quick", 0, shown);
    await expectEverywhere(link, stores, id, [...older, "pepper"], [...older.map((tag) => `Tag ${tag}`), "Quick"]);
  }, 120_000);

  it("keeps a sane order whatever positions a peer sends, and the next save puts them right", async () => {
    // The peer writes a marker; on its way to its worker the marker becomes what a broken device might send.
    const odd = new Map<number, unknown>([
      [-1001, 2 ** 60],
      [-1002, 2 ** 53],
      [-1003, 0.5],
      [-1004, Infinity],
      [-1005, "7"],
      [-1006, Number.MAX_SAFE_INTEGER],
    ]);
    const rewriteChange = (change: DbChange): DbChange => {
      const position = change.values["position"];
      return typeof position === "number" && odd.has(position)
        ? { ...change, values: { ...change.values, position: odd.get(position) as never } }
        : change;
    };
    const { stores, link } = await devices(2, [{}, { rewriteChange }]);
    const [cook, peer] = stores as [MemoryAppDatabase, MemoryAppDatabase];
    const eight = [...five, "1 bay leaf", "pepper", "olive oil"];
    const id = await recipeWithLines(link, stores, eight);
    eight.slice(0, 3).forEach((tag, position) => createRecipeTag(cook.db, id, tag, position));
    await expectEverywhere(link, stores, id, eight, eight.slice(0, 3));

    const rows = await editorRows(peer, id);
    [-1001, -1002, -1003, -1004, -1005].forEach((marker, i) => peer.db.update("ingredients", { id: rows[i]!.id as never, position: marker }));
    peer.db.update("ingredients", { id: rows[7]!.id as never, position: -1006 });
    const { tags } = toRecipeDetail((await peer.db.loadQuery(recipeDetailQuery(peer.db, id)))[0])!;
    peer.db.update("recipeTags", { id: tags[2]!.id, position: -1006 });
    await vi.waitFor(
      async () => {
        await link.idle();
        await Promise.all(stores.map((store) => store.settle()));
        expect(cook.sql(`select position from ingredients where id = '${rows[4]!.id}'`)).toEqual([{ position: "7" }]);
        expect(cook.sql(`select position from recipeTags where id = '${tags[2]!.id}'`)).toEqual([{ position: Number.MAX_SAFE_INTEGER }]);
      },
      { timeout: 60_000, interval: 50 },
    );

    // Every line still shows once, in one order on both devices, the ones still placed in their order.
    const [onCook, onPeer] = [await everyReader(cook, id), await everyReader(peer, id)];
    expect(onPeer).toEqual(onCook);
    expect([...onCook.detailLines].sort()).toEqual([...eight].sort());
    expect(onCook.detailLines.filter((line) => [eight[5], eight[6], eight[7]].includes(line))).toEqual(eight.slice(5));

    // The cook adds six lines at the end and three tags in quick succession: they read back as typed.
    const shown = (await readBack(cook, id)).lines;
    const added = ["1 carrot", "2 celery sticks", "1 tsp cumin", "1 tsp chilli", "a pinch of sugar", "water"];
    saveOver(cook, id, await editorRows(cook, id), [...shown, ...added]);
    const { tags: shownTags } = toRecipeDetail((await cook.db.loadQuery(recipeDetailQuery(cook.db, id)))[0])!;
    ["Chilli", "Winter", "Freezes well"].forEach((tag, i) => createRecipeTag(cook.db, id, tag, shownTags.length + i, shownTags));
    await expectEverywhere(link, stores, id, [...shown, ...added], [...eight.slice(0, 3), "Chilli", "Winter", "Freezes well"]);
    const positions = cook.sql(`select position from ingredients where recipeId = '${id}' and isDeleted is not 1`);
    expect(positions.every((row) => Number.isSafeInteger(row["position"]))).toBe(true);
  }, 120_000);

  it("keeps rows from before positions in their order until an edit, and shows a line an older device adds last", async () => {
    const { stores, link } = await devices(2);
    const [cook, old] = stores as [MemoryAppDatabase, MemoryAppDatabase];
    const id = newRecipe(cook);
    const written = ["2 eggs", "1 onion", "salt", "a knob of butter"];
    for (const item of written) {
      // Written before the column existed: one line per task, each a little later.
      cook.advanceClock(5);
      cook.db.insert("ingredients", { recipeId: id, item });
      await cook.settle();
    }
    await expectEverywhere(link, stores, id, written);

    const moved = [written[2]!, ...written.slice(0, 2), written[3]!];
    saveOver(cook, id, await editorRows(cook, id), moved);
    await expectEverywhere(link, stores, id, moved);

    // A device that writes no position adds a line, later: it shows last there and here.
    old.advanceClock(50);
    old.db.insert("ingredients", { recipeId: id, item: "chives" });
    await expectEverywhere(link, stores, id, [...moved, "chives"]);
  }, 120_000);
});
