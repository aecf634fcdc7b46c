import { describe, expect, it } from "vitest";
import { loadNavState, navStateKey, saveNavState } from "./navState";

const memoryStorage = (initial: Record<string, string> = {}) => {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
};

const savedAt = (timestamp: number, path = "/groceries") =>
  memoryStorage({ [navStateKey]: JSON.stringify({ path, timestamp }) });

describe("loadNavState", () => {
  const now = 1_700_000_000_000;
  it.each<[string, ReturnType<typeof memoryStorage>, string | undefined, boolean]>([
    ["nothing saved", memoryStorage(), undefined, false],
    ["saved just now", savedAt(now), "/groceries", true],
    ["saved exactly 4 hours ago", savedAt(now - 14_400_000), "/groceries", true],
    ["saved 4 hours and 1 ms ago: removed", savedAt(now - 14_400_001), undefined, false],
    ["saved 5 hours ago: removed", savedAt(now - 5 * 3_600_000), undefined, false],
    ["unreadable JSON", memoryStorage({ [navStateKey]: "{path:" }), undefined, true],
    ["JSON of another shape", memoryStorage({ [navStateKey]: '"just text"' }), undefined, true],
    ["JSON null", memoryStorage({ [navStateKey]: "null" }), undefined, true],
    ["the query stays", savedAt(now - 1000, "/recipes?category=abc"), "/recipes?category=abc", true],
  ])("%s", (_, storage, expected, kept) => {
    const hadEntry = storage.items.has(navStateKey);
    expect(loadNavState(now, storage)).toBe(expected);
    expect(storage.items.has(navStateKey)).toBe(hadEntry && kept);
  });

  it("gives nothing when storage throws", () => {
    const throwing = { getItem: () => { throw new Error("denied"); }, setItem: () => {}, removeItem: () => {} };
    expect(loadNavState(0, throwing)).toBeUndefined();
    expect(loadNavState(0, undefined)).toBeUndefined();
  });
});

describe("saveNavState", () => {
  it("writes the path with its query and the time; a failing storage is ignored", () => {
    const storage = memoryStorage();
    saveNavState("/recipes", "?category=abc", 42, storage);
    expect(JSON.parse(storage.items.get(navStateKey)!)).toEqual({ path: "/recipes?category=abc", timestamp: 42 });
    const full = { ...storage, setItem: () => { throw new Error("quota"); } };
    expect(() => saveNavState("/menus", "", 43, full)).not.toThrow();
  });
});
