import { describe, expect, it } from "vitest";
import { createId, createRandomBytes } from "../store";
import { carriedValues, carryOverStrayRows, strayRowsQuery } from "./strayRows";
import { createMemoryAppDatabase } from "./memoryAppDatabase.testing";
import { databaseSchema } from "./schema";

describe("rows stranded under an owner that is no longer the application's", () => {
  it("keeps the id and every value but the store's own columns", () => {
    expect(
      carriedValues({ id: "r1", title: "Soup", description: null, rating: 4, ownerId: "o", createdAt: "x", updatedAt: "y", isDeleted: 0 }),
    ).toEqual({ id: "r1", title: "Soup", rating: 4 });
  });

  it("finds them in every table through the key, reading no other owner's rows", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const owner = await store.db.appOwner;
    const scans = Object.keys(databaseSchema).flatMap((table) => {
      const [text] = JSON.parse(strayRowsQuery(store.db, table, owner.id)) as [string];
      return store.sql(`explain query plan ${text}`).flatMap((row) => (String(row["detail"]).startsWith("SCAN") ? [`${table}: ${row["detail"]}`] : []));
    });
    expect(scans).toEqual([]);
  });

  it("carries them over to the application's owner once, the old copies marked deleted, others untouched", async () => {
    const store = createMemoryAppDatabase();
    await store.settle();
    const { db, sql } = store;
    const owner = await db.appOwner;
    const stray = createId(createRandomBytes());
    const kept = db.insert("recipes", { title: "Kept", method: "", rating: 0 });
    const stranded = db.insert("recipes", { title: "Stranded", method: "<p>Stir.</p>", rating: 6 }, { ownerId: stray as never });
    if (!kept.ok || !stranded.ok) throw new Error("insert");
    db.insert("ingredients", { recipeId: stranded.value.id, item: "1 onion" }, { ownerId: stray as never });
    await store.settle();

    expect(await carryOverStrayRows(db)).toEqual({ carried: 2, refused: 0 });
    await store.settle();
    const live = (table: string) =>
      sql(`select "ownerId", "id" from "${table}" where "isDeleted" is not 1 order by "id"`).map((row) => row["ownerId"]);
    expect(live("recipes")).toEqual([owner.id, owner.id]);
    expect(live("ingredients")).toEqual([owner.id]);
    expect(sql(`select "title", "method", "rating" from "recipes" where "id" = '${stranded.value.id}' and "ownerId" = '${owner.id}'`)).toEqual([
      { title: "Stranded", method: "<p>Stir.</p>", rating: 6 },
    ]);
    expect(sql(`select "isDeleted" from "recipes" where "ownerId" = '${stray}'`)).toEqual([{ isDeleted: 1 }]);
    // Nothing is left to carry the next time.
    expect(await carryOverStrayRows(db)).toEqual({ carried: 0, refused: 0 });
  });
});
