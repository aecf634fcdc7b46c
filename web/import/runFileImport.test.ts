// @vitest-environment jsdom
import { gzipSync, strToU8, zipSync, type Zippable } from "fflate";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase, type MemoryAppDatabase } from "../data/memoryAppDatabase.testing";
import { errorSummary } from "./errorSummary";
import type { ImportProgress, ImportWorkerEvent, ImportWorkerRequest } from "./importTypes";
import { insertImportedRecipe, writeImportedRecipe, type WrittenRecipe } from "./insertImportedRecipe";
import { handleImportRequest } from "./paprikaArchive";
import { directionsToMethodHtml, titleText, trimRecipeWordFromTitle } from "./importedText";
import { runFileImport, stoppedLine, type FileImportDeps, type ImportWorkerLike } from "./runFileImport";
import { importUnderWay, stopImportsUnderWay } from "./importUnderWay";
import { beginImportRun, endImportRun, noteImportRunSaved, noteImportRunTotal } from "../data/importRuns";

// The page's own store would start a browser worker; these tests bring their own.
vi.mock("../data/appDatabase", () => ({ appDatabase: {} }));

/** The worker's own code, answering asynchronously as a worker would. */
const inPageWorker = (): ImportWorkerLike & { terminated: boolean; delivered: string[] } => {
  const worker = {
    onmessage: null as ImportWorkerLike["onmessage"],
    onerror: null as ImportWorkerLike["onerror"],
    terminated: false,
    /** Types of the messages the page has been given so far. */
    delivered: [] as string[],
    terminate: () => void (worker.terminated = true),
    postMessage: (request: ImportWorkerRequest) => {
      const events: ImportWorkerEvent[] = [];
      handleImportRequest(request, (event) => events.push(structuredClone(event)));
      events.forEach((data, i) =>
        setTimeout(() => {
          if (worker.terminated) return;
          worker.delivered.push(data.type);
          worker.onmessage?.({ data } as MessageEvent);
        }, i),
      );
    },
  };
  return worker;
};

const archiveFile = (titles: string[], name = "export.paprikarecipes", extra: Zippable = {}) => {
  const files: Zippable = {};
  titles.forEach((name, i) => {
    files[`${i}.paprikarecipe`] = gzipSync(strToU8(JSON.stringify({ name, ingredients: "1 egg\n2 cups milk", rating: 4, categories: ["Quick"], directions: "Whisk.\nBake." })));
  });
  Object.assign(files, extra);
  const bytes = zipSync(files);
  return { name, arrayBuffer: bytes.buffer as ArrayBuffer, size: bytes.length, type: "" };
};

let store: MemoryAppDatabase;
beforeEach(() => {
  store = createMemoryAppDatabase();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const depsFor = (overrides: Partial<FileImportDeps> = {}): FileImportDeps => ({
  createWorker: inPageWorker,
  write: (recipe, options) => writeImportedRecipe(recipe, options, { db: store.db, resizeImage: async (a) => a }),
  yieldToIdle: async () => {},
  loadOptions: () => ({ importRatings: true, trimRecipeName: false }),
  ...overrides,
});

describe("runFileImport", () => {
  it("stores 7 recipes, reporting before the 1st, 4th and 7th and at the end, yielding after 5", async () => {
    const progress: ImportProgress[] = [];
    const yieldToIdle = vi.fn(async () => {});
    const titles = ["A", "B", "C", "D", "E", "F", "G"];
    const result = await runFileImport(archiveFile(titles), { onProgress: (p) => progress.push(p) }, depsFor({ yieldToIdle }));
    expect(result).toEqual({ success: true, imported: 7, failed: 0, errors: [] });
    // Stored when it says so: the result comes after the last commit.
    expect(store.sql("select count(*) n from recipes")[0]).toEqual({ n: 7 });
    const inserting = progress.flatMap((p) => (p.phase === "inserting" ? [p] : []));
    expect(inserting.map((p) => p.currentRecipe).filter((title) => title !== "")).toEqual(["A", "D", "G"]);
    // Each report counts only what was committed by then, and the count only grows.
    const before = { A: 0, D: 3, G: 6 } as Record<string, number>;
    for (const p of inserting) if (p.currentRecipe) expect(p.inserted).toBeLessThanOrEqual(before[p.currentRecipe]!);
    expect(inserting.map((p) => p.inserted)).toEqual([...inserting.map((p) => p.inserted)].sort((a, b) => a - b));
    expect(inserting.at(-1)).toEqual({ phase: "inserting", total: 7, inserted: 7, currentRecipe: "" });
    expect(yieldToIdle).toHaveBeenCalledTimes(1);
    await store.settle();
    expect(store.sql("select count(*) n from ingredients")[0]).toEqual({ n: 14 });
    expect(store.sql("select distinct tag, rating from recipeTags join recipes on recipes.id = recipeId")).toEqual([{ tag: "Quick", rating: 8 }]);
    // The file's category becomes one category, holding all seven recipes.
    expect(store.sql(`select name, count(*) n from categories join recipeCategories on categoryId = categories.id group by name`)).toEqual([
      { name: "Quick", n: 7 },
    ]);
  });

  it("counts recipes without a title as failed, one error line each", async () => {
    const result = await runFileImport(archiveFile(["Good", "", ""]), {}, depsFor());
    expect(result).toEqual({ success: false, imported: 1, failed: 2, errors: ["Failed to import: ", "Failed to import: "] });
  });

  it("ends with the worker's error added to what was stored", async () => {
    const result = await runFileImport(archiveFile([], "notes.paprikarecipe"), {}, depsFor());
    expect(result).toMatchObject({ success: false, imported: 0, failed: 1 });
    expect(result.errors[0]).toMatch(/^Failed to extract recipe: /);
  });

  it("ends a worker that fails to run", async () => {
    const worker = inPageWorker();
    worker.postMessage = () => setTimeout(() => worker.onerror?.({ message: "boom" } as ErrorEvent));
    const result = await runFileImport(archiveFile(["A"]), {}, depsFor({ createWorker: () => worker }));
    expect(result).toEqual({ success: false, imported: 0, failed: 1, errors: ["Worker error: boom"] });
    expect(worker.terminated).toBe(true);
  });

  it("refuses an unsupported file without a worker", async () => {
    const createWorker = vi.fn(inPageWorker);
    expect(await runFileImport(archiveFile([], "list.txt"), {}, depsFor({ createWorker }))).toEqual({
      success: false,
      imported: 0,
      failed: 0,
      errors: ["Unsupported file type: list.txt"],
    });
    expect(createWorker).not.toHaveBeenCalled();
  });

  it("imports every recipe of an archive whose last batch holds one (25 + 1)", async () => {
    const titles = Array.from({ length: 26 }, (_, i) => `Recipe ${i + 1}`);
    expect(await runFileImport(archiveFile(titles), {}, depsFor())).toEqual({ success: true, imported: 26, failed: 0, errors: [] });
    expect(store.sql("select count(*) n from recipes")[0]).toEqual({ n: 26 });
  });

  it("counts an unreadable entry as failed with its name and stores the others", async () => {
    // 133 bytes of a truncated gzip stream whose size trailer claims 296,544,086 bytes.
    const lying = new Uint8Array(133);
    lying.set(gzipSync(strToU8(JSON.stringify({ name: "Lost", ingredients: "1 egg" }))).slice(0, 129));
    new DataView(lying.buffer).setUint32(129, 296_544_086, true);
    const result = await runFileImport(archiveFile(["A", "B"], "export.paprikarecipes", { "lost.paprikarecipe": [lying, { level: 0 }] }), {}, depsFor());
    expect(result).toEqual({
      success: false,
      imported: 2,
      failed: 1,
      errors: ["Failed to import: lost.paprikarecipe (the entry is damaged and cannot be unpacked)"],
    });
    expect(store.sql("select title from recipes order by title")).toEqual([{ title: "A" }, { title: "B" }]);
  });

  it("finishes only after the last commit, even when the worker's end comes while writes are pending", async () => {
    // The store answers when the test says so.
    const commits: Array<(stored: boolean) => void> = [];
    const write = vi.fn(async (): Promise<WrittenRecipe> => ({ id: "r" as never, stored: new Promise((resolve) => commits.push(resolve)) }));
    const progress: ImportProgress[] = [];
    const worker = inPageWorker();
    let result: unknown = null;
    void runFileImport(archiveFile(["A", "B", "C"]), { onProgress: (p) => progress.push(p) }, depsFor({ write, createWorker: () => worker })).then(
      (r) => (result = r),
    );
    await vi.waitFor(() => expect(commits).toHaveLength(3));
    await vi.waitFor(() => expect(worker.delivered).toContain("complete"));
    commits[0]!(true);
    commits[1]!(false);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(result).toBeNull();
    commits[2]!(true);
    await vi.waitFor(() => expect(result).not.toBeNull());
    expect(result).toEqual({ success: false, imported: 2, failed: 1, errors: ["Failed to import: B"] });
    expect(progress.at(-1)).toEqual({ phase: "inserting", total: 3, inserted: 3, currentRecipe: "" });
  });

  it("does not drop recipes queued while an insert is pending when the worker's end arrives", async () => {
    // The worker sends its last batch and "complete" while the first recipe still waits for its photo.
    let release: () => void = () => {};
    const photo = new Promise<void>((resolve) => (release = resolve));
    const write: FileImportDeps["write"] = async (recipe, options) => {
      if (recipe.title === "A") await photo;
      return writeImportedRecipe(recipe, options, { db: store.db, resizeImage: async (a) => a });
    };
    const worker = inPageWorker();
    let result: unknown = null;
    const titles = Array.from({ length: 26 }, (_, i) => (i === 0 ? "A" : `Recipe ${i + 1}`));
    void runFileImport(archiveFile(titles), {}, depsFor({ write, createWorker: () => worker })).then((r) => (result = r));
    await vi.waitFor(() => expect(worker.delivered.filter((type) => type !== "progress")).toEqual(["batch", "batch", "complete"]));
    expect(result).toBeNull();
    release();
    await vi.waitFor(() => expect(result).toEqual({ success: true, imported: 26, failed: 0, errors: [] }));
    expect(store.sql("select count(*) n from recipes")[0]).toEqual({ n: 26 });
  });

  it("counts a recipe whose batch the database refused as failed", async () => {
    await store.settle();
    // A lost table makes every write of a recipe's lines fail inside the worker.
    store.sql("drop table ingredients");
    const result = await runFileImport(archiveFile(["A"]), {}, depsFor());
    expect(result).toEqual({ success: false, imported: 0, failed: 1, errors: ["Failed to import: A"] });
    expect(store.sql("select count(*) n from recipes")[0]).toEqual({ n: 0 });
  });

  it("an empty archive completes with 0", async () => {
    expect(await runFileImport(archiveFile([]), {}, depsFor())).toEqual({ success: true, imported: 0, failed: 0, errors: [] });
  });
});

describe("an import's note of itself", () => {
  const withNotes = (overrides: Partial<FileImportDeps> = {}) =>
    depsFor({
      write: (recipe, options, alongside) =>
        writeImportedRecipe(recipe, options, { db: store.db, resizeImage: async (a) => a }, alongside),
      notes: {
        begin: (name) => beginImportRun(store.db, name),
        saved: (id, saved) => noteImportRunSaved(store.db, id, saved),
        total: (id, total) => noteImportRunTotal(store.db, id, total),
        end: (id) => endImportRun(store.db, id),
      },
      ...overrides,
    });
  const notes = () => store.sql(`select "fileName", "saved", "total" from "_importRuns"`);
  const titles = Array.from({ length: 30 }, (_, i) => `Recipe ${i + 1}`);

  it("is gone once the import ends, and nothing is under way then", async () => {
    const result = await runFileImport(archiveFile(titles.slice(0, 7), "Seven.paprikarecipes"), {}, withNotes());
    expect(result.imported).toBe(7);
    await store.settle();
    expect([notes(), importUnderWay()]).toEqual([[], null]);
  });

  it.each([1, 4, 12, 26])(
    "stopped after %i recipes were handed to the store, stays with exactly the count of recipes the database holds",
    async (stopAt) => {
      let written = 0;
      const progress: unknown[] = [];
      const deps = withNotes({
        write: async (recipe, options, alongside) => {
          const pending = await writeImportedRecipe(recipe, options, { db: store.db, resizeImage: async (a) => a }, alongside);
          // What a quit asks while the import runs, then the quit itself.
          if (++written === stopAt) {
            progress.push(importUnderWay());
            stopImportsUnderWay();
          }
          return pending;
        },
      });
      const result = await runFileImport(archiveFile(titles, "Library.paprikarecipes"), {}, deps);
      await store.settle();
      const stored = Number(store.sql("select count(*) n from recipes")[0]!["n"]);
      expect(result.errors.at(-1)).toBe(stoppedLine);
      expect(stored).toBeGreaterThanOrEqual(result.imported);
      expect(notes()).toEqual([{ fileName: "Library.paprikarecipes", saved: stored, total: 30 }]);
      expect(progress).toEqual([{ fileName: "Library.paprikarecipes", saved: expect.any(Number), total: 30 }]);
      expect(importUnderWay()).toBe(null);
    },
  );
});

describe("insertImportedRecipe", () => {
  const recipe = { sourceId: "1", title: "Bread Recipe", directions: "", rating: 8, ingredients: [], categories: [] };

  it.each([
    [{ importRatings: false, trimRecipeName: false }, { title: "Bread Recipe", rating: 0 }],
    [{ importRatings: true, trimRecipeName: true }, { title: "Bread", rating: 8 }],
  ])("with %j stores %j", async (options, stored) => {
    await insertImportedRecipe(recipe, options, { db: store.db, resizeImage: async (a) => a });
    await store.settle();
    expect(store.sql("select title, rating from recipes")).toEqual([stored]);
  });

  it("stores a title's text without its markup, before trimming the word recipe", async () => {
    await insertImportedRecipe({ ...recipe, title: "<strong>Bread</strong> &amp; Butter Recipe" }, { importRatings: true, trimRecipeName: true }, {
      db: store.db,
      resizeImage: async (a) => a,
    });
    expect(store.sql("select title from recipes")).toEqual([{ title: "Bread & Butter" }]);
  });

  it("keeps the recipe when its photo cannot be re-encoded", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const id = await insertImportedRecipe({ ...recipe, imageData: "AAAA" }, { importRatings: true, trimRecipeName: false }, {
      db: store.db,
      resizeImage: async () => Promise.reject(new Error("Failed to load image")),
    });
    expect(id).toBeDefined();
    expect(warn).toHaveBeenCalledWith("Failed to compress image for recipe:", "Bread Recipe", expect.any(Error));
  });
});

describe("recipe text", () => {
  it.each([
    ["recipe", "recipe"],
    ["Recipe: Apple Pie", "Apple Pie"],
    ["RECIPE – Apple Pie", "Apple Pie"],
    ["Recipe Apple Pie", "Recipe Apple Pie"],
    ["Apple Pie Recipe", "Apple Pie"],
    ["Apple Pie - recipe ", "Apple Pie"],
    ["ApplePieRecipe", "ApplePie"],
  ])("trimming %j gives %j", (title, trimmed) => {
    expect(trimRecipeWordFromTitle(title)).toBe(trimmed);
  });

  it.each([
    ["<strong>Lemon</strong> Tart", "Lemon Tart"],
    ["Fish &amp; Chips &#8211; <em>quick</em>", "Fish & Chips – quick"],
    ["Mac & Cheese", "Mac & Cheese"],
    ["Lemon<br>Cake", "Lemon Cake"],
    ["<p>Onion</p><p>Soup</p>", "Onion Soup"],
    ["<script>alert(1)</script>Soup<style>p{}</style>", "Soup"],
    ["I <3 Pie", "I <3 Pie"],
    ["Plain title", "Plain title"],
  ])("title %j is stored as %j", (title, text) => {
    expect(titleText(title)).toBe(text);
  });

  it.each([
    ["Mix.\r\nRest.\rBake.", "<p>Mix.</p>\n<p>Rest.</p>\n<p>Bake.</p>\n"],
    ["1. Mix\n2. Bake", "<ol>\n<li><p>Mix</p>\n</li>\n<li><p>Bake</p>\n</li>\n</ol>\n"],
    ['Hi <script>alert(1)</script><img src=x onerror="alert(2)"> <b onclick="x()">there</b>', "<p>Hi  <b>there</b></p>\n"],
  ])("directions %j become %j", (directions, html) => {
    expect(directionsToMethodHtml(directions)).toBe(html);
  });
});

describe("errorSummary", () => {
  it.each([
    [3, 3, 0],
    [10, 10, 0],
    [12, 10, 2],
  ])("%i errors show %i lines and %i more", (count, lines, more) => {
    const summary = errorSummary(Array.from({ length: count }, (_, i) => `e${i}`));
    expect(summary.lines).toHaveLength(lines);
    expect(summary.more).toBe(more);
  });
});
