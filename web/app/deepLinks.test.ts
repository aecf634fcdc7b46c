import { describe, expect, it, vi } from "vitest";
import { routeDeepLink } from "./deepLinks";

const words = Array.from({ length: 24 }, () => "abandon").join(" ");
const fragment = `#mnemonic=${btoa(words)}`;

describe("routeDeepLink", () => {
  it.each<[string, string | { sync: string } | undefined]>([
    ["morvel://import?url=https%3A%2F%2Fexample.com%2Fsoup", "/import?url=https%3A%2F%2Fexample.com%2Fsoup"],
    ["morvel:///import?url=https%3A%2F%2Fexample.com%2Fsoup", "/import?url=https%3A%2F%2Fexample.com%2Fsoup"],
    ["morvel://import/anything?url=a%20b", "/import?url=a+b"],
    // Only the url value goes on: a link cannot smuggle a sync link's words in.
    ["morvel://import?url=https%3A%2F%2Fx.org&sync=d29yZHM%3D&mnemonic=x", "/import?url=https%3A%2F%2Fx.org"],
    ["morvel://import?sync=d29yZHM%3D", "/import"],
    ["morvel://import", "/import"],
    ["morvel://recipe/42", "/recipes"],
    ["morvel://recipe?recipeId=abc", "/recipes"],
    ["morvel:///recipes", "/recipes"],
    ["morvel:///recipe/7", "/recipes"],
    // A sync link asks the same question as one in the page address, with only its words, where the cook is.
    [`morvel://sync${fragment}`, { sync: words }],
    [`morvel:///sync?from=mail${fragment}`, { sync: words }],
    [`morvel://sync?mnemonic=${btoa(words)}`, undefined],
    [`morvel://sync#mnemonic=${btoa("too few words")}`, undefined],
    ["morvel://sync", undefined],
    ["morvel://groceries", undefined],
    ["morvel:///settings", undefined],
    ["morvel:import?url=x", undefined],
    ["https://import/?url=x", undefined],
    ["http://example.com/import?url=x", undefined],
    ["file:///recipes", undefined],
    ["not an address", undefined],
    ["", undefined],
  ])("%j goes to %j", (link, expected) => {
    const navigate = vi.fn();
    const askToSync = vi.fn();
    routeDeepLink(link, navigate, askToSync);
    expect(navigate.mock.calls).toEqual(typeof expected === "string" ? [[expected, { replace: true }]] : []);
    expect(askToSync.mock.calls).toEqual(typeof expected === "object" ? [[expected.sync]] : []);
  });
});
