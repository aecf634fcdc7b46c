// @vitest-environment jsdom
import { gzipSync, strToU8, zipSync, type Zippable } from "fflate";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase, type MemoryAppDatabase } from "../data/memoryAppDatabase.testing";
import { errorSummary } from "./errorSummary";
import type { ImportProgress, ImportWorkerEvent, ImportWorkerRequest } from "./importTypes";
import { insertImportedRecipe } from "./insertImportedRecipe";
import { handleImportRequest } from "./paprikaArchive";
import { directionsToMethodHtml, trimRecipeWordFromTitle } from "./recipeText";
import { runFileImport, type FileImportDeps, type ImportWorkerLike } from "./runFileImport";

// The page's own store would start a browser worker; these tests bring their own.
vi.mock("../data/appDatabase", () => ({ appDatabase: {} }));

/** The worker's own code, answering asynchronously as a worker would. */
const inPageWorker = (): ImportWorkerLike & { terminated: boolean } => {
  const worker = {
    onmessage: null as ImportWorkerLike["onmessage"],
    onerror: null as ImportWorkerLike["onerror"],
    terminated: false,
    terminate: () => void (worker.terminated = true),
    postMessage: (request: ImportWorkerRequest) => {
      const events: ImportWorkerEvent[] = [];
      handleImportRequest(request, (event) => events.push(structuredClone(event)));
      events.forEach((data, i) => setTimeout(() => !worker.terminated && worker.onmessage?.({ data } as MessageEvent), i));
    },
  };
  return worker;
};

const archiveFile = (titles: string[], name = "export.paprikarecipes") => {
  const files: Zippable = {};
  titles.forEach((name, i) => {
    files[`${i}.paprikarecipe`] = gzipSync(strToU8(JSON.stringify({ name, ingredients: "1 egg\n2 cups milk", rating: 4, categories: ["Quick"], directions: "Whisk.\nBake." })));
  });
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
  insert: (recipe, options) => insertImportedRecipe(recipe, options, { db: store.db, resizeImage: async (a) => a }),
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
    const inserting = progress.filter((p) => p.phase === "inserting");
    expect(inserting.map((p) => p.phase === "inserting" && [p.inserted, p.currentRecipe])).toEqual([
      [0, "A"],
      [3, "D"],
      [6, "G"],
      [7, ""],
    ]);
    expect(yieldToIdle).toHaveBeenCalledTimes(1);
    await store.settle();
    expect(store.sql("select count(*) n from recipes")[0]).toEqual({ n: 7 });
    expect(store.sql("select count(*) n from ingredients")[0]).toEqual({ n: 14 });
    expect(store.sql("select distinct tag, rating from recipeTags join recipes on recipes.id = recipeId")).toEqual([{ tag: "Quick", rating: 8 }]);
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

  it("an empty archive completes with 0", async () => {
    expect(await runFileImport(archiveFile([]), {}, depsFor())).toEqual({ success: true, imported: 0, failed: 0, errors: [] });
  });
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
