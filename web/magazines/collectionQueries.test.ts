import { describe, expect, it } from "vitest";
import { asCollectionId, type RecipeId } from "../data";
import { getOrThrow } from "../store";
import { createMemoryAppDatabase } from "../data/memoryAppDatabase.testing";
import { collectionItemsQuery, collectionQuery, collectionsQuery } from "./collectionQueries";
import {
  createSmartCollection, deleteCollection, toMagazineCollection, toMagazineCollectionItem,
  type CollectionItemRow, type CollectionRow,
} from "./magazineCollection";

const setup = async () => {
  const store = createMemoryAppDatabase();
  await store.settle();
  const { db } = store;
  const load = async <T>(query: ReturnType<typeof collectionsQuery>) => {
    await store.settle();
    return (await db.loadQuery(query)) as unknown as T[];
  };
  return { ...store, load };
};

describe("saved magazines in the store", () => {
  it("creates smart magazines newest first, refuses an empty name, and deletes one", async () => {
    const { db, load, advanceClock, settle } = await setup();
    const older = createSmartCollection(db, "Soups", { tags: ["Soup"], query: "  " });
    await settle();
    advanceClock(1000);
    const newer = createSmartCollection(db, "Quick", { maxTotalTime: "30 mins" });
    expect(createSmartCollection(db, "", { tags: ["Soup"] })).toBeNull();
    const listed = (await load<CollectionRow>(collectionsQuery(db))).map(toMagazineCollection);
    expect(listed).toEqual([
      { id: newer, name: "Quick", isSmart: true, smartCriteria: { maxTotalTime: "30 mins" } },
      { id: older, name: "Soups", isSmart: true, smartCriteria: { tags: ["Soup"] } },
    ]);
    deleteCollection(db, older!);
    expect((await load<CollectionRow>(collectionsQuery(db))).map((row) => row.name)).toEqual(["Quick"]);
    expect(await load(collectionQuery(db, older!))).toEqual([]);
  });

  it("lists a hand-picked magazine's items by their order text, leaving out deleted items and recipes", async () => {
    const { db, load } = await setup();
    const recipe = (title: string) => getOrThrow(db.insert("recipes", { title, method: "", rating: 0 })).id as RecipeId;
    const [a, b, c, d] = ["A", "B", "C", "D"].map(recipe) as [RecipeId, RecipeId, RecipeId, RecipeId];
    const collectionId = asCollectionId(getOrThrow(db.insert("collections", { name: "Picked", isSmart: 0 })).id);
    const item = (recipeId: RecipeId, sortOrder: string | null) =>
      getOrThrow(db.insert("collectionItems", { collectionId, recipeId, sortOrder, notes: null })).id;
    item(a, "2");
    item(b, "1");
    const gone = item(c, "0");
    item(d, "3");
    db.update("collectionItems", { id: gone as never, isDeleted: 1 });
    db.update("recipes", { id: d, isDeleted: 1 });
    const items = (await load<CollectionItemRow>(collectionItemsQuery(db, collectionId))).map(toMagazineCollectionItem);
    expect(items.map((entry) => [entry.recipeId, entry.sortOrder])).toEqual([[b, 1], [a, 2]]);
    const [row] = await load<CollectionRow>(collectionQuery(db, collectionId));
    expect(toMagazineCollection(row!)).toEqual({ id: collectionId, name: "Picked", isSmart: false });
  });
});
