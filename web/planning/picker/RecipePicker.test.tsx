// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecipeId, RecipeSummary } from "../../data";

const summaries = new Map<string, RecipeSummary>();
// The picker reads summaries and each row its recipe; both stand in for the store here.
vi.mock("../../data", async () => ({
  ...(await import("../../data/vocabularies")),
  allRecipeTags: () => ["Dinner", "Quick"],
  getRecipeSummary: (id: string) => summaries.get(id),
}));
vi.mock("./useRecipeRow", () => ({
  useRecipeRow: (id: string) => {
    const summary = summaries.get(id);
    return summary && { ...summary, images: [], tags: summary.tags.map((tag) => ({ tag, id: tag })), totalTime: null, cookTime: null };
  },
}));
vi.mock("../../recipeParts", () => import("../../recipeParts/parseDurationMinutes"));

const { RecipePicker } = await import("./RecipePicker");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  vi.useRealTimers();
  summaries.clear();
});

const library = (count: number, title: (i: number) => string) => {
  const ids = Array.from({ length: count }, (_, i) => {
    const id = `r${i}` as RecipeId;
    summaries.set(id, { id, title: title(i), rating: 0, tags: [], ingredients: [], pictureIds: [] });
    return id;
  });
  return ids;
};

const render = (ids: RecipeId[]) => {
  const container = document.createElement("div");
  document.body.append(container);
  const onSelect = vi.fn();
  const onClose = vi.fn();
  root = createRoot(container);
  act(() => root!.render(<RecipePicker allRecipeIds={ids} mealTypes={["Appetizer", "Main"]} onSelect={onSelect} onClose={onClose} />));
  const type = (text: string) => {
    const input = container.querySelector<HTMLInputElement>('input[aria-label="Search recipes"]')!;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  };
  const count = () => container.querySelector('[data-slot="picker-count"]')!.textContent;
  const rows = () => [...container.querySelectorAll<HTMLButtonElement>('[data-slot="picker-results"] > button')];
  return { container, onSelect, onClose, type, count, rows };
};

describe("the recipe picker", () => {
  it("counts 120 matches and shows 50 rows, after the search delay", () => {
    const picker = render(library(130, (i) => (i < 120 ? `Pie ${i}` : `Cake ${i}`)));
    expect(picker.count()).toBe("130 recipes");
    picker.type("pie");
    act(() => vi.advanceTimersByTime(100));
    expect(picker.count()).toBe("130 recipes");
    act(() => vi.advanceTimersByTime(50));
    expect(picker.count()).toBe("120 recipes");
    expect(picker.rows()).toHaveLength(50);
  });

  it("offers to clear when nothing matches, and picks a row with the first slot", () => {
    const picker = render(library(3, (i) => `Soup ${i}`));
    picker.type("zzz");
    act(() => vi.advanceTimersByTime(150));
    expect(picker.container.textContent).toContain("No recipes found");
    const clear = [...picker.container.querySelectorAll("button")].find((button) => button.textContent === "Clear filters")!;
    act(() => clear.click());
    act(() => vi.advanceTimersByTime(150));
    expect(picker.count()).toBe("3 recipes");
    expect(picker.container.querySelector('[aria-label="Clear search"]')).toBeNull();
    act(() => picker.rows()[1]!.click());
    expect(picker.onSelect).toHaveBeenCalledWith("r1", "Appetizer");
    expect(picker.onClose).toHaveBeenCalledTimes(1);
  });
});
