/**
 * The application's store around its data: restoring from a mnemonic and
 * the console line for every store error.
 */
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getOrThrow, serializeQuery } from "../../web/store";
import { toDbSchema } from "../../web/store/types/DbSchema";
import { openMemoryDatabase } from "../../web/store/sql/SqlDatabase.testing";
import type { Counter, Millis, NodeId } from "../../web/store/timestamps/Timestamp";
import { applyDbSchema, createQuarantineTable, createStoreTables, readDbSchema } from "../../web/store/worker/SchemaUpkeep";
import { createMemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";
import { createRestoreFromMnemonic, invalidMnemonicMessage } from "../../web/data/restoreFromMnemonic";
import { logStoreErrors } from "../../web/data/storeErrorLog";
import { firstCardsFeedQuery, picturesQuery, recipeDetailQuery, recipeFeedQuery, recipeFeedRowsQuery, touchedRecipesQuery } from "../../web/data/recipeQueries";
import { asRecipeId, databaseIndexes, databaseSchema, type ImageId } from "../../web/data/schema";
import { checkWithSystemSqlite } from "./systemSqlite";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

const mnemonic =
  "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth title";

describe("restoreFromMnemonic", () => {
  it.each([
    ["a trailing space", `${mnemonic} `],
    ["an upper-case word", mnemonic.replace("legal", "Legal")],
    ["23 words", mnemonic.split(" ").slice(0, 23).join(" ")],
    ["nothing", ""],
  ])("refuses %s with the toast and asks for no reset", async (_, text) => {
    const restoreAppOwner = vi.fn(async () => {});
    const showError = vi.fn();
    await createRestoreFromMnemonic({ db: { restoreAppOwner }, showError })(text);
    expect(showError).toHaveBeenCalledWith("Invalid mnemonic phrase. Please check and try again.");
    expect(restoreAppOwner).not.toHaveBeenCalled();
  });

  it("restores a valid mnemonic in the worker and reloads the page to /", async () => {
    const store = createMemoryAppDatabase();
    const showError = vi.fn();
    void createRestoreFromMnemonic({ db: store.db, showError })(mnemonic);
    await vi.waitFor(() => expect(store.reloads).toEqual(["/"]));
    expect(showError).not.toHaveBeenCalled();
    expect(store.sent.filter((message) => message.type === "reset")).toMatchObject([
      { reload: true, restore: { mnemonic } },
    ]);
    expect(store.sql(`select "appOwnerMnemonic" from darvo_config`)).toEqual([{ appOwnerMnemonic: mnemonic }]);
  });

  it("shows the refusal as a toast in the application", async () => {
    const { toast } = await import("sonner");
    const { restoreFromMnemonic } = await import("../../web/data/restoreFromMnemonic");
    await restoreFromMnemonic("not a mnemonic");
    expect(toast.error).toHaveBeenCalledWith(invalidMnemonicMessage);
  });
});

describe("store error log", () => {
  it("writes every new worker error as one console error line with its record", async () => {
    const store = createMemoryAppDatabase();
    const log = vi.fn();
    logStoreErrors(store.db, log);
    void store.db.loadQuery(serializeQuery('select * from "noSuchTable"', []));
    await vi.waitFor(() => expect(log).toHaveBeenCalledTimes(1));
    expect(log.mock.calls[0]?.[0]).toBe("[darvo] sync error:");
    expect(log.mock.calls[0]?.[1]).toMatchObject({ type: "SqliteError" });
    expect(log.mock.calls[0]?.[1]).toBe(store.db.getError());
  });
});

describe("application database", () => {
  it("has the indexes the search feed reads each recipe's lists through", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const plan = (sql: string) => store.sql(`explain query plan ${sql}`).map((row) => String(row["detail"])).join("\n");
    expect(plan(`select "item" from "ingredients" where "recipeId" = 'x' order by "createdAt"`)).toContain("ingredients_recipeId");
    expect(plan(`select "tag" from "recipeTags" where "recipeId" = 'x' order by "createdAt"`)).toContain("recipeTags_recipeId");
    expect(plan(`select "image" from "images" where "relationId" = 'x' order by "sortOrder", "createdAt"`)).toContain("images_relationId");
  });

  it("looks rows up by id through an index, and lists a recipe's pictures from an index alone", async () => {
    const store = createMemoryAppDatabase();
    const { db } = store;
    await store.settle();
    const recipe = asRecipeId("a".repeat(22));
    const image = "b".repeat(22) as ImageId;
    const rowIds = ["c".repeat(22)];
    // Each query's own text, its parameters unbound: the plan does not depend on them.
    const plan = (query: string) => store.sql(`explain query plan ${(JSON.parse(query) as [string])[0]}`).map((row) => String(row["detail"]));
    const tableScans = (query: string) => plan(query).filter((detail) => /^SCAN "?(recipes|ingredients|recipeTags|images)\b/.test(detail));
    expect({
      "one recipe": tableScans(recipeDetailQuery(db, recipe)),
      "a card's pictures": tableScans(picturesQuery(db, [image])),
      "the first cards": tableScans(firstCardsFeedQuery(db, 60)),
      "the recipes a write touched": tableScans(touchedRecipesQuery(db, { recipes: [recipe], ingredients: rowIds, recipeTags: rowIds, images: rowIds })),
      "their feed rows": tableScans(recipeFeedRowsQuery(db, [recipe])),
    }).toEqual({ "one recipe": [], "a card's pictures": [], "the first cards": [], "the recipes a write touched": [], "their feed rows": [] });
    // Reaching a picture's row means comparing keys, and every key compared reads a whole picture.
    expect(plan(recipeFeedQuery(db)).filter((detail) => detail.includes(" images "))).toEqual(["SEARCH images USING COVERING INDEX images_pictures (relationId=?)"]);
  });

  it("never opens the pictures' table for the search feed, only for the pictures' data", async () => {
    // The plan can call an index covering while the program still looks each row up in the table.
    const store = createMemoryAppDatabase();
    const { db } = store;
    await store.settle();
    const root = store.sql(`select rootpage from sqlite_schema where type = 'table' and name = 'images'`)[0]?.["rootpage"];
    const opensPictures = (query: string) =>
      store.sql(`explain ${(JSON.parse(query) as [string])[0]}`).some((row) => row["opcode"] === "OpenRead" && row["p2"] === root);
    expect({
      "whole feed": opensPictures(recipeFeedQuery(db)),
      "a range of it": opensPictures(recipeFeedQuery(db, { from: "a", to: "b" })),
      "the first cards": opensPictures(firstCardsFeedQuery(db, 60)),
      "the recipes a write touched, by id": opensPictures(recipeFeedRowsQuery(db, [asRecipeId("a".repeat(22))])),
      "the recipes a write touched": opensPictures(touchedRecipesQuery(db, { recipes: [], ingredients: [], recipeTags: [], images: ["b".repeat(22)] })),
      "a card's pictures": opensPictures(picturesQuery(db, ["b".repeat(22) as ImageId])),
    }).toEqual({
      "whole feed": false,
      "a range of it": false,
      "the first cards": false,
      "the recipes a write touched, by id": false,
      "the recipes a write touched": false,
      "a card's pictures": true,
    });
  });
});

describe("the database file in other SQLite programs", () => {
  const dirs: string[] = [];
  afterEach(() => dirs.splice(0).forEach((dir) => rmSync(dir, { recursive: true, force: true })));
  const saved = (bytes: Uint8Array) => {
    const dir = mkdtempSync(join(tmpdir(), "morvel-db-"));
    dirs.push(dir);
    writeFileSync(join(dir, "darvo1.db"), bytes);
    return join(dir, "darvo1.db");
  };
  const everyTableChanged = (file: string) => {
    const { changes } = checkWithSystemSqlite(file);
    return Object.fromEntries(Object.keys(changes).map((table) => [table, "inserted 1, deleted 1"]));
  };

  it("is checked and changed in every table by the system's older sqlite3", async () => {
    const store = createMemoryAppDatabase();
    const { db } = store;
    const recipe = getOrThrow(db.insert("recipes", { title: "Soup", method: "", rating: 0 })).id;
    db.insert("ingredients", { recipeId: recipe, item: "1 onion" });
    db.insert("images", { relation: "recipes", relationId: recipe, image: "data:image/jpeg;base64,AAAA", sortOrder: 0 });
    db.insert("images", { relation: "recipes", relationId: recipe, image: "", sortOrder: 1 });
    await store.settle();
    const file = saved(store.exportFile());
    const check = checkWithSystemSqlite(file);
    expect(check).toEqual({ version: check.version, integrity: "ok", changes: everyTableChanged(file) });
    expect(Object.keys(check.changes)).toEqual(expect.arrayContaining(["images", "recipes", "darvo_history", "darvo_config"]));
  });

  it("loses at its next start an index older versions wrote that older SQLite cannot read", async () => {
    const schema = toDbSchema(databaseSchema, databaseIndexes);
    // The pictures' index as earlier versions created it, with a function SQLite has only since 3.43.
    const earlier = {
      ...schema,
      indexes: schema.indexes.map((index) =>
        index.name === "images_pictures"
          ? { ...index, sql: 'create index "images_pictures" on "images" ("relationId", "sortOrder", "createdAt", "relation", "isDeleted") where octet_length("image") > 0' }
          : index,
      ),
    };
    const sqlite = await openMemoryDatabase();
    const owner = { id: "AAAAAAAAAAAAAAAAAAAAAA", encryptionKey: new Uint8Array(32), writeKey: new Uint8Array(16) };
    getOrThrow(createStoreTables(sqlite, owner, { millis: 1 as Millis, counter: 0 as Counter, nodeId: "0123456789abcdef" as NodeId }));
    getOrThrow(applyDbSchema(sqlite, earlier));
    expect(checkWithSystemSqlite(saved(getOrThrow(sqlite.export()))).integrity).not.toBe("ok");

    // What a start does with the file.
    getOrThrow(sqlite.transaction(() => applyDbSchema(sqlite, schema)));
    getOrThrow(createQuarantineTable(sqlite));
    const byName = (indexes: ReadonlyArray<{ name: string }>) => [...indexes].sort((a, b) => a.name.localeCompare(b.name));
    expect(byName(getOrThrow(readDbSchema(sqlite)).indexes)).toEqual(byName(schema.indexes));
    const file = saved(getOrThrow(sqlite.export()));
    expect(checkWithSystemSqlite(file)).toMatchObject({ integrity: "ok", changes: everyTableChanged(file) });
  });
});
