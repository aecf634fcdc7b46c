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
});
