import { describe, expect, it } from "vitest";
import { reloadPage, type ReloadTarget } from "./reloadPage";

const recording = (desktop: boolean) => {
  const calls: string[] = [];
  const target: ReloadTarget = {
    desktop,
    location: {
      pathname: desktop ? "/index.html" : "/settings",
      replace: (url) => void calls.push(`replace ${String(url)}`),
      reload: () => void calls.push("reload"),
    },
    history: { replaceState: (_data, _unused, url) => void calls.push(`replaceState ${String(url)}`) },
  };
  return { target, calls };
};

describe("reloadPage", () => {
  it.each([
    ["the window, to the restored route", true, "/", ["replaceState /index.html#/", "reload"]],
    ["the window, to the recipes", true, "/recipes", ["replaceState /index.html#/recipes", "reload"]],
    ["the window, with a query", true, "/recipes?category=soup", ["replaceState /index.html#/recipes?category=soup", "reload"]],
    ["a browser, to the restored route", false, "/", ["replace /"]],
    ["a browser, to the recipes", false, "/recipes", ["replace /recipes"]],
  ])("in %s", (_, desktop, route, expected) => {
    const { target, calls } = recording(desktop);
    reloadPage(route, target);
    expect(calls).toEqual(expected);
  });

  it("refuses a route that is no path, changing nothing", () => {
    const { target, calls } = recording(true);
    expect(() => reloadPage("https://example.org/", target)).toThrow(/begins with/);
    expect(calls).toEqual([]);
  });
});
