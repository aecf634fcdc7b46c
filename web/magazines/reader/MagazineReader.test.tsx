// @vitest-environment jsdom
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecipeId, RecipeSummary } from "../../data";
import { MagazineReader, type MagazineReaderProps } from "./MagazineReader";

// The reader is given its recipes; the application's store is not opened.
vi.mock("../../data/appDatabase", () => ({ appDatabase: {} }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const recipes = (count: number): RecipeSummary[] =>
  Array.from({ length: count }, (_, i) => ({
    id: `r${i}` as RecipeId, title: `Recipe ${i + 1}`, rating: 0, tags: [], ingredients: ["1 egg"], pictureIds: [],
    method: "<p>Whisk.</p>",
  }));

let root: ReturnType<typeof createRoot>;
let container: HTMLDivElement;
const render = (props: Partial<MagazineReaderProps> & { recipes: RecipeSummary[] }) =>
  act(() => root.render(createElement(MagazineReader, { title: "Weeknights", onClose: () => {}, onRecipeClick: () => {}, ...props })));
const reader = () => document.querySelector<HTMLElement>('[data-slot="magazine-reader"]')!;
const dots = () => document.querySelectorAll('[data-slot="reader-dot"]');
const currentDot = () => [...dots()].findIndex((dot) => dot.hasAttribute("data-current"));
const page = () => Number(document.querySelector('[data-slot="reader-pages"]')!.getAttribute("data-page"));
const press = (key: string, times = 1) => {
  for (let i = 0; i < times; i++) act(() => void reader().dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true })));
};
const button = (name: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === name);

beforeEach(() => {
  container = document.body.appendChild(document.createElement("div"));
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  document.body.innerHTML = "";
});

// The first render loads the dialog primitives, which on a busy machine takes seconds.
describe("the magazine reader", () => {
  it("shows 16 dots for 15 recipes and stays on the last page", () => {
    render({ recipes: recipes(15) });
    expect(dots()).toHaveLength(16);
    expect(currentDot()).toBe(0);
    press("ArrowRight", 20);
    expect([page(), currentDot()]).toEqual([14, 15]);
    press("ArrowLeft", 20);
    expect(page()).toBe(-1);
    press(" ");
    expect(reader().textContent).toContain("Ingredients");
    expect(reader().textContent).toContain("Method");
  });

  it("counts pages in text past 15 recipes", () => {
    render({ recipes: recipes(16) });
    expect(dots()).toHaveLength(0);
    expect(document.querySelector('[data-slot="reader-position"]')!.textContent).toBe("Cover");
    press("ArrowRight");
    expect(document.querySelector('[data-slot="reader-position"]')!.textContent).toBe("1 / 16");
  });

  it("opens an empty saved magazine on a cover it cannot leave, with its delete button", () => {
    render({ recipes: [], onDelete: () => {} });
    expect(reader().textContent).toContain("0 Recipes");
    expect(dots()).toHaveLength(1);
    act(() => button("Start Reading")!.click());
    press("ArrowRight");
    expect(page()).toBe(-1);
    expect(button("Delete Magazine")).toBeDefined();
  });

  it("has no delete button for a generated magazine", () => {
    render({ recipes: recipes(3) });
    expect(button("Delete Magazine")).toBeUndefined();
    expect(reader().textContent).toContain("3 Recipes");
  });

  it("shows a method's text but none of its scripts or attributes", () => {
    const hostile = { ...recipes(1)[0]!, method: '<p onclick="x()">Stir<script>window.ran = 1</script><img src=x onerror="window.ran = 2"></p>' };
    render({ recipes: [hostile] });
    press("ArrowRight");
    const method = reader().querySelector(".rich-text")!;
    expect(method.innerHTML).toBe("<p>Stir</p>");
  });

  it("closes on Escape, after its slide-out", () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    render({ recipes: recipes(2), onClose });
    act(() => void reader().dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(onClose).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(300));
    expect(onClose).toHaveBeenCalledOnce();
    vi.useRealTimers();
  });
});
