import { describe, expect, it } from "vitest";
import { getOrThrow } from "../store";
import { createMemoryAppDatabase } from "./memoryAppDatabase.testing";
import { hasUnsavedEdits, holdSave, saveEverything } from "./pendingSaves";
import type { RecipeId } from "./schema";

describe("saving everything before the page goes", () => {
  it("runs the waiting saves, those started while it waits too, and resolves once the store has them", async () => {
    const { db, sql, settle } = createMemoryAppDatabase();
    const id = getOrThrow(db.insert("recipes", { title: "Soup", method: "", rating: 0 })).id as RecipeId;
    await settle();
    const titles = () => sql(`select title from recipes where id = '${id}'`).map((row) => row["title"]);

    const releaseTitle = holdSave(() => {
      releaseTitle();
      db.update("recipes", { id, title: "Quince soup" });
      // A key that reaches the page only now: its save waits for the next round.
      const releaseMethod = holdSave(() => {
        releaseMethod();
        db.update("recipes", { id, method: "<p>Simmer.</p>" });
      });
    });
    expect(hasUnsavedEdits(db)).toBe(true);
    await saveEverything(db);
    expect([titles(), sql(`select method from recipes where id = '${id}'`)[0]?.["method"]]).toEqual([["Quince soup"], "<p>Simmer.</p>"]);
    expect(hasUnsavedEdits(db)).toBe(false);
  });
});
