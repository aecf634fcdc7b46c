// @vitest-environment jsdom
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecipeDetail } from "../data";
import { CookModeView } from "./CookMode";
import { saveCookingState } from "../preferences";

// The screen is given its recipe here; the application's store is not opened.
vi.mock("../data/appDatabase", () => ({ appDatabase: {} }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const recipe = (method: string, servings: string | null = "4"): RecipeDetail => ({
  id: "recipe-1", title: "Soup", description: null, method, rating: 0, url: null, prepTime: null, cookTime: null,
  totalTime: null, servings, createdAt: null, updatedAt: null, isDeleted: 0, ownerId: "owner",
  images: [], tags: [],
  ingredients: [{ id: "i1", item: "2 cups flour" }, { id: "i2", item: "1 onion" }],
} as unknown as RecipeDetail);

let container: HTMLDivElement;
let root: ReturnType<typeof createRoot>;
const render = (detail: RecipeDetail, onClose = () => {}) =>
  act(() => root.render(createElement(CookModeView, { recipe: detail, onClose })));
const text = () => container.textContent ?? "";
const button = (label: string) => container.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;

beforeEach(() => {
  localStorage.clear();
  window.matchMedia = ((query: string) => ({
    matches: false, media: query, addEventListener: () => {}, removeEventListener: () => {},
  })) as unknown as typeof window.matchMedia;
  container = document.body.appendChild(document.createElement("div"));
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("the cook-mode screen", () => {
  it("opens a saved step past the end on the last step and saves it", () => {
    saveCookingState("recipe-1", 9);
    render(recipe("<ol><li>Mix the flour.</li><li>Add the onion.</li><li>Serve.</li></ol>"));
    expect(container.querySelector('[data-slot="step-page"][aria-hidden="false"]')?.textContent).toContain("Step 3 of 3");
    expect(text()).toContain("Done");
    expect(JSON.parse(localStorage.getItem("morvel-cooking-state")!)).toMatchObject({ recipeId: "recipe-1", stepIndex: 2 });
  });

  it("shows no dots for one step and nothing to cook without a method", () => {
    render(recipe("<p>Only step.</p>"));
    expect(container.querySelector('[data-slot="step-dots"]')).toBeNull();
    render(recipe(""));
    expect(text()).toContain("No steps found");
  });

  it("scales from 4 servings down to 1 and no further", () => {
    render(recipe("<p>Mix.</p>"));
    act(() => button("Exit cooking mode").closest("header")!.querySelector<HTMLButtonElement>("button[aria-pressed]")!.click());
    for (let i = 0; i < 4; i++) act(() => button("Decrease servings").click());
    expect(container.querySelector('[data-slot="servings"]')?.textContent).toBe("1");
    expect(text()).toContain("4x → 1x");
    expect(text()).toContain("½ cup flour");
  });

  it("goes on with the arrow key and leaves with Escape", () => {
    const onClose = vi.fn();
    render(recipe("<p>Mix the flour.</p><p>Add the onion.</p>"), onClose);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight" })));
    expect(JSON.parse(localStorage.getItem("morvel-cooking-state")!).stepIndex).toBe(1);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(onClose).toHaveBeenCalledOnce();
  });
});
