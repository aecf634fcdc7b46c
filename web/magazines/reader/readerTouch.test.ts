import { describe, expect, it } from "vitest";
import { nextPage, previousPage, readerPosition, rowShiftPercent, touchEnd, touchMove, touchStart } from "./readerTouch";

const width = 1000;
/** A straight horizontal drag by `dx` starting at `x`, released `ms` after it began. */
const drag = (x: number, dx: number, page: number, recipeCount: number, ms = 1000) => {
  let touch = touchStart(x, 300, 0, 0);
  for (const step of [dx / 4, dx / 2, dx]) touch = touchMove(touch, x + step, 300, page, recipeCount, width);
  return { touch, outcome: touchEnd(touch, ms, page, recipeCount) };
};

describe("reader touches", () => {
  it("closes on a swipe from the left edge, and drags pages from further in", () => {
    const fromEdge = drag(10, 100, 0, 5);
    expect(fromEdge.touch.followOffset).toBe(100);
    expect(fromEdge.outcome).toEqual({ kind: "close" });
    const fromInside = drag(30, 100, 0, 5);
    expect(fromInside.touch.followOffset).toBeNull();
    expect(fromInside.touch.share).toBeCloseTo(0.1);
    expect(fromInside.outcome).toEqual({ kind: "page", page: 0 });
  });

  it.each([
    // [start x, dx, ms, outcome]: 80 px or 500 px a second closes
    [5, 60, 1000, "return"],
    [5, 90, 1000, "close"],
    [5, 60, 100, "close"],
  ])("an edge swipe from %i px by %i px in %i ms gives %s", (x, dx, ms, kind) => {
    expect(drag(x, dx, 2, 5, ms).outcome.kind).toBe(kind);
  });

  it("turns vertical from the edge when the finger goes up or down", () => {
    let touch = touchStart(5, 300, 0, 0);
    touch = touchMove(touch, 8, 330, 0, 5, width);
    expect(touch.vertical).toBe(true);
    touch = touchMove(touch, 200, 330, 0, 5, width);
    expect(touch.followOffset).toBeNull();
    expect(touchEnd(touch, 1000, 0, 5)).toEqual({ kind: "page", page: 0 });
  });

  it.each([
    // [page, share of the width dragged (negative: to the left), recipes, settled page]
    [1, -0.3, 5, 2],
    [1, -0.2, 5, 1],
    [1, 0.3, 5, 0],
    [4, -0.9, 5, 4],
    [0, 0.3, 5, -1],
  ])("a drag on page %i by %f settles on page %i of %i", (page, share, recipeCount, settled) => {
    expect(drag(500, share * width, page, recipeCount).outcome).toEqual({ kind: "page", page: settled });
  });

  it("resists a drag right on the cover: a fifth of the finger, back on release", () => {
    const { touch, outcome } = drag(500, 400, -1, 5);
    expect(touch.share).toBeCloseTo(0.08);
    expect(rowShiftPercent(-1, touch.share)).toBeCloseTo(8);
    expect(outcome).toEqual({ kind: "page", page: -1 });
  });

  it("ignores movements up to 10 px, and a mostly vertical one", () => {
    let touch = touchStart(500, 300, 0, 0);
    touch = touchMove(touch, 492, 300, 1, 5, width);
    expect(touch).toMatchObject({ direction: "undecided", share: 0 });
    touch = touchMove(touch, 480, 340, 1, 5, width);
    expect(touch).toMatchObject({ direction: "vertical", share: 0 });
    expect(touchMove(touch, 100, 340, 1, 5, width).share).toBe(0);
  });

  it("uses 400 px when the width cannot be measured", () => {
    const touch = touchMove(touchStart(500, 300, 0, 0), 380, 300, 1, 5, 0);
    expect(touch.share).toBeCloseTo(-0.3);
  });
});

describe("reader pages", () => {
  it("shows 16 dots for 15 recipes, and a count from 16 on", () => {
    expect(readerPosition(-1, 15)).toEqual({ kind: "dots", count: 16, current: 0 });
    expect(readerPosition(-1, 16)).toEqual({ kind: "text", text: "Cover" });
    expect(readerPosition(0, 16)).toEqual({ kind: "text", text: "1 / 16" });
    expect(readerPosition(-1, 0)).toEqual({ kind: "dots", count: 1, current: 0 });
  });

  it("stays on the last page and on the cover", () => {
    expect([nextPage(13, 15), nextPage(14, 15), previousPage(-1), previousPage(0)]).toEqual([14, 14, -1, -1]);
    expect(nextPage(-1, 0)).toBe(-1);
  });

  it("shifts the row by a page per page", () => {
    expect([rowShiftPercent(-1), rowShiftPercent(0), rowShiftPercent(2, -0.5)]).toEqual([0, -100, -350]);
  });
});
