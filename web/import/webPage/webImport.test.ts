// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryAppDatabase, type MemoryAppDatabase } from "../../data/memoryAppDatabase.testing";
import type { ExtractedRecipe } from "../extraction/extractedRecipe";
import { parseExtensionRecipe, startExtensionBridge } from "./extensionBridge";
import { fetchRecipeFromUrl } from "./fetchRecipeFromUrl";
import { saveExtractedRecipe, type WebImportDeps } from "./saveExtractedRecipe";
import type { ShellResponse } from "./shellFetch";

// The page's own store would start a browser worker; these tests bring their own.
vi.mock("../../data/appDatabase", () => ({ appDatabase: {} }));

const discarded: number[] = [];
const response = (status: number, body: string, contentType = "text/html"): ShellResponse => ({
  status,
  ok: status >= 200 && status < 300,
  contentType,
  bytes: async () => new TextEncoder().encode(body) as Uint8Array<ArrayBuffer>,
  text: async () => body,
  discard: () => discarded.push(status),
});

const recipe: ExtractedRecipe = {
  title: "",
  images: [],
  ingredients: ["1 egg", ""],
  instructions: '<p onclick="x()">Fry<script>alert(1)</script></p>',
  categories: ["Breakfast"],
  rating: 9,
};

describe("saving a recipe from a web page", () => {
  let store: MemoryAppDatabase;
  beforeEach(() => {
    store = createMemoryAppDatabase();
    localStorage.clear();
  });

  const deps = (pages: Record<string, ShellResponse>): WebImportDeps => ({
    db: store.db,
    fetchPage: async (url) => pages[url] ?? Promise.reject(new TypeError("Failed to fetch")),
    resizeImage: async (address) => `data:image/jpeg;base64,${address.length}`,
  });

  it("stores an untitled recipe as Imported Recipe with a clean method; ratings off store 0", async () => {
    localStorage.setItem("morvel-import-ratings", "false");
    saveExtractedRecipe(recipe, "https://x.test/eggs", deps({}));
    await vi.waitFor(async () => {
      await store.settle();
      expect(store.sql("select title, method, rating, url from recipes")).toEqual([
        { title: "Imported Recipe", method: "<p>Fry</p>", rating: 0, url: "https://x.test/eggs" },
      ]);
    });
    expect(store.sql("select item from ingredients")).toEqual([{ item: "1 egg" }]);
  });

  it("stores a title's text without markup, from a page or the extension", async () => {
    saveExtractedRecipe({ ...recipe, title: "<b>Eggs</b> &amp; Ham" }, undefined, deps({}));
    saveExtractedRecipe(parseExtensionRecipe({ ...recipe, title: "<strong>Toast</strong>" })!, undefined, deps({}));
    await vi.waitFor(async () => {
      await store.settle();
      expect(store.sql("select title from recipes order by title")).toEqual([{ title: "Eggs & Ham" }, { title: "Toast" }]);
    });
  });

  it("keeps the places of pictures that failed, so their order has gaps", async () => {
    const images = ["https://x.test/a.jpg", "https://x.test/missing.jpg", "relative.jpg", "data:image/png;base64,AAAA", "https://x.test/b.jpg"];
    saveExtractedRecipe({ ...recipe, title: "Eggs", images }, undefined, deps({
      "https://x.test/a.jpg": response(200, "jpeg", "image/jpeg"),
      "https://x.test/missing.jpg": response(404, "no"),
      "https://x.test/b.jpg": response(200, "jpeg", "image/jpeg"),
    }));
    await vi.waitFor(async () => {
      await store.settle();
      expect(store.sql("select sortOrder from images order by sortOrder")).toEqual([{ sortOrder: 0 }, { sortOrder: 3 }, { sortOrder: 4 }]);
    });
    // The failed picture's body is let go, not left open in the shell.
    expect(discarded).toEqual([404]);
  });

  it("imports a 404 page that still holds a recipe, and nothing from a failed fetch", async () => {
    const page = '<h1>Toast</h1><ul class="ingredients"><li>bread</li></ul>';
    expect(await fetchRecipeFromUrl("https://x.test/gone", async () => response(404, page))).toMatchObject({ title: "Toast" });
    expect(await fetchRecipeFromUrl("https://x.test/down", () => Promise.reject(new TypeError("offline")))).toBeUndefined();
  });
});

describe("the extension bridge", () => {
  const posted = { title: "Pie", ingredients: ["flour"], categories: [], images: [], instructions: "<p>Bake</p>", rating: 8 };
  const message = (data: unknown, init: Partial<MessageEventInit> = {}) =>
    new MessageEvent("message", { data, origin: window.location.origin, source: window, ...init });

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("takes only the first recipe from its own window and origin", () => {
    const onRecipe = vi.fn();
    const stop = startExtensionBridge(window, { onRecipe, onTimeout: () => {} });
    window.dispatchEvent(message({ type: "morvel:import", recipe: posted }, { origin: "https://evil.test" }));
    window.dispatchEvent(message({ type: "morvel:import", recipe: posted }, { source: null }));
    window.dispatchEvent(message({ type: "other", recipe: posted }));
    window.dispatchEvent(message({ type: "morvel:import", recipe: { ...posted, title: "" } }));
    expect(onRecipe).not.toHaveBeenCalled();
    window.dispatchEvent(message({ type: "morvel:import", recipe: posted, sourceUrl: "https://pies.test/1" }));
    window.dispatchEvent(message({ type: "morvel:import", recipe: { ...posted, title: "Second" } }));
    expect(onRecipe.mock.calls).toEqual([[{ ...posted }, "https://pies.test/1"]]);
    stop();
  });

  it("says it is ready every 200 ms until served, and times out after 5 s without a recipe", () => {
    const post = vi.spyOn(window, "postMessage");
    const onTimeout = vi.fn();
    const stop = startExtensionBridge(window, { onRecipe: () => {}, onTimeout });
    vi.advanceTimersByTime(1000);
    expect(post).toHaveBeenCalledTimes(6);
    expect(post).toHaveBeenCalledWith({ type: "morvel:import:ready" }, "/");
    vi.advanceTimersByTime(4000);
    expect(onTimeout).toHaveBeenCalledTimes(1);
    stop();
    vi.advanceTimersByTime(1000);
    expect(post).toHaveBeenCalledTimes(26);
  });

  it.each([
    ["ingredients that are not a list", { ...posted, ingredients: "flour" }, undefined],
    ["a list holding a non-text", { ...posted, categories: [{}] }, undefined],
    ["a time that is not text", { ...posted, cookTime: 5 }, undefined],
    ["pictures from other schemes", { ...posted, images: ["javascript:x", "/db/darvo1.db", "data:text/html,x", "https://a.test/p.jpg", "data:image/png;base64,AA"] }, { images: ["https://a.test/p.jpg", "data:image/png;base64,AA"] }],
    ["a rating out of range", { ...posted, rating: 42 }, { rating: 10 }],
  ])("a posted recipe with %s", (_, value, expected) => {
    const parsed = parseExtensionRecipe(value);
    if (expected === undefined) expect(parsed).toBeUndefined();
    else expect(parsed).toMatchObject(expected);
  });

  it("a refused recipe still ends the wait, with nothing to store", () => {
    const onRecipe = vi.fn();
    const stop = startExtensionBridge(window, { onRecipe, onTimeout: () => {} });
    window.dispatchEvent(message({ type: "morvel:import", recipe: { ...posted, ingredients: "flour" }, sourceUrl: "javascript:alert(1)" }));
    expect(onRecipe.mock.calls).toEqual([[undefined, undefined]]);
    stop();
  });
});
