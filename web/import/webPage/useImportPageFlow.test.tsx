// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const fetched: string[] = [];
vi.mock("../../shell", () => ({ isDesktopShell: () => true }));
vi.mock("./fetchRecipeFromUrl", () => ({
  fetchRecipeFromUrl: async (url: string) => {
    fetched.push(url);
    return { title: "Focaccia", ingredients: [], categories: [], images: [] };
  },
}));
vi.mock("./saveExtractedRecipe", () => ({ saveExtractedRecipe: () => "r1" }));
const { importHost, notAWebPage, nothingToImport, useImportPageFlow } = await import("./useImportPageFlow");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let flow: ReturnType<typeof useImportPageFlow>;
let location = "";
const Probe = () => {
  flow = useImportPageFlow();
  const current = useLocation();
  location = current.pathname + current.search;
  return null;
};

let root: Root;
const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));
const open = async (address: string) => {
  root = createRoot(document.body.appendChild(document.createElement("div")));
  await act(() =>
    root.render(
      <MemoryRouter initialEntries={[`/import?${new URLSearchParams({ url: address })}`]}>
        <Probe />
      </MemoryRouter>,
    ),
  );
  await settle();
};

beforeEach(() => {
  fetched.length = 0;
});
afterEach(() => act(() => root.unmount()));

describe("an import link in the app", () => {
  it("asks before anything is fetched; no goes to the recipes and fetches nothing", async () => {
    await open("http://127.0.0.1:8080/admin/delete?all=1");
    expect(flow.state).toEqual({ status: "asking", host: "127.0.0.1:8080", address: "http://127.0.0.1:8080/admin/delete?all=1" });
    expect(fetched).toEqual([]);
    await act(async () => flow.decline());
    await settle();
    expect(location).toBe("/recipes");
    expect(fetched).toEqual([]);
  });

  it.each([
    ["javascript:alert(1)", notAWebPage("javascript:alert(1)")],
    ["file:///etc/passwd", notAWebPage("file:///etc/passwd")],
    ["data:text/html,<h1>x</h1>", notAWebPage("data:text/html,<h1>x</h1>")],
    ["ftp://cooking.example/x", notAWebPage("ftp://cooking.example/x")],
    ["not an address", notAWebPage("not an address")],
    ["", nothingToImport],
    ["  ", nothingToImport],
  ])(
    "refuses %j before asking, and fetches nothing even on a yes",
    async (address, message) => {
      await open(address);
      expect(flow.state).toEqual({ status: "error", message });
      await act(async () => flow.agree());
      await settle();
      expect(flow.state.status).toBe("error");
      expect(fetched).toEqual([]);
    },
  );

  it("fetches and saves once the user says yes", async () => {
    await open("https://cooking.example/focaccia");
    expect(fetched).toEqual([]);
    await act(async () => flow.agree());
    await settle();
    expect(fetched).toEqual(["https://cooking.example/focaccia"]);
    expect(location).toBe("/recipes?recipeId=r1");
  });

  it.each([
    ["https://cooking.example/a", "cooking.example"],
    ["http://127.0.0.1:8080/x", "127.0.0.1:8080"],
    ["not an address", "not an address"],
  ])("names the host of %s as %s", (address, host) => {
    expect(importHost(address)).toBe(host);
  });
});
