// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RatingStars } from "./RatingStars";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

/** Editable stars over a 200 px row at x 100..300; gives the row and the committed values. */
const renderStars = (rating: number, onCardClick = () => {}) => {
  const committed: number[] = [];
  const container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root!.render(
      <div onClick={onCardClick}>
        <RatingStars rating={rating} onChange={(value) => committed.push(value)} />
      </div>,
    ),);
  const row = container.querySelector<HTMLElement>("[role=slider]")!;
  row.getBoundingClientRect = () => ({ left: 100, width: 200, top: 0, height: 24, right: 300, bottom: 24, x: 100, y: 0, toJSON() {} });
  return { row, committed, label: () => container.querySelector("span")!.textContent };
};

const pointer = (row: HTMLElement, type: string, clientX: number) =>
  act(() => void row.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX })));

describe("RatingStars", () => {
  it("a drag previews and its release commits one value, without a second from the click", () => {
    const { row, committed, label } = renderStars(4);
    pointer(row, "pointerdown", 160);
    pointer(row, "pointermove", 240);
    expect(label()).toBe("7/10");
    pointer(row, "pointerup", 240);
    pointer(row, "click", 240);
    expect(committed).toEqual([7]);
    expect(label()).toBe("4/10");
  });

  it.each<[string, number, number, number]>([
    ["choosing the rating shown clears it", 6, 220, 0],
    ["a release at the far left commits 0", 6, 90, 0],
    ["a release at the far left of an unrated recipe commits 0", 0, 100, 0],
    ["a click commits the value under the pointer", 2, 300, 10],
  ])("%s", (_, rating, x, expected) => {
    const { row, committed } = renderStars(rating);
    if (expected === 10) pointer(row, "click", x);
    else {
      pointer(row, "pointerdown", x);
      pointer(row, "pointerup", x);
    }
    expect(committed).toEqual([expected]);
  });

  it("a click does not reach the card around it", () => {
    const opened = vi.fn();
    const { row } = renderStars(3, opened);
    pointer(row, "click", 150);
    expect(opened).not.toHaveBeenCalled();
  });

  it("keys pressed before the stored rating changes each step from the last, and leave the card alone", () => {
    const opened = vi.fn();
    const { row, committed, label } = renderStars(4, opened);
    const key = (name: string) => act(() => void row.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true })));
    expect(row.tabIndex).toBe(0);
    key("ArrowRight");
    key("ArrowRight");
    expect(label()).toBe("6/10");
    expect(row.getAttribute("aria-valuetext")).toBe("6 out of 10");
    key("End");
    key("End");
    key("Home");
    expect(committed).toEqual([5, 6, 10, 0]);
    expect(opened).not.toHaveBeenCalled();
  });

  it("read-only stars take no focus", () => {
    const container = document.createElement("div");
    document.body.append(container);
    root = createRoot(container);
    act(() => root!.render(<RatingStars rating={6} />));
    const stars = container.querySelector<HTMLElement>('[role="img"]')!;
    expect(stars.getAttribute("aria-label")).toBe("Rating 6 out of 10");
    expect(stars.hasAttribute("tabindex")).toBe(false);
  });
});
