import { describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase } from "../data/memoryAppDatabase.testing";
import { beginImportRun, noteImportRunSaved, noteImportRunTotal } from "../data/importRuns";
import { importLockName } from "./importUnderWay";
import { stoppedImportText, takeStoppedImports } from "./stoppedImports";

vi.mock("../data/appDatabase", () => ({ appDatabase: {} }));

describe("what the next start says of an import cut short", () => {
  it.each([
    [10, 27, "10 of its 27 recipes were saved. Importing the file again adds those 10 a second time."],
    [1, 27, "1 of its 27 recipes was saved. Importing the file again adds that one a second time."],
    [3, 0, "3 of its recipes were saved. Importing the file again adds those 3 a second time."],
    [0, 27, "None of its recipes were saved."],
    [27, 27, "All 27 of its recipes were saved."],
  ])("%i saved of %i", (saved, total, description) => {
    expect(stoppedImportText({ fileName: "Library.paprikarecipes", saved, total })).toEqual({
      title: "The import of \u201cLibrary.paprikarecipes\u201d stopped",
      description,
    });
  });

  it("tells each once, leaving out one another page is still running", async () => {
    const { db, settle } = createMemoryAppDatabase();
    const cut = beginImportRun(db, "Library.paprikarecipes")!;
    noteImportRunTotal(db, cut, 27);
    noteImportRunSaved(db, cut, 10);
    const running = beginImportRun(db, "Other.paprikarecipes")!;
    await settle();
    const held = async () => new Set([importLockName(running)]);
    expect(await takeStoppedImports(db, held)).toEqual([{ id: cut, fileName: "Library.paprikarecipes", saved: 10, total: 27 }]);
    await settle();
    expect(await takeStoppedImports(db, held)).toEqual([]);
    expect((await takeStoppedImports(db, async () => new Set())).map((note) => note.fileName)).toEqual(["Other.paprikarecipes"]);
  });
});
