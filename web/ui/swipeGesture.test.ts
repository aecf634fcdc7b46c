import { describe, expect, it } from "vitest";
import { swipeDirection, swipeOffset, swipeOpensRow } from "./swipeGesture";

describe("swipe rows", () => {
  it.each([
    [4, 3, "undecided"], [12, 3, "horizontal"], [-12, 11, "horizontal"], [8, 12, "vertical"], [11, 11, "horizontal"],
  ] as const)("a move of %i, %i is %s", (dx, dy, direction) => {
    expect(swipeDirection(dx, dy)).toBe(direction);
  });

  it.each([
    // [dx, ms, W, opens]: 40 px in 0.1 s is a flick; a slow drag needs half of W
    [-40, 100, 72, true],
    [-40, 1000, 72, true],
    [-30, 1000, 72, false],
    [40, 100, 72, false],
    [-100, 2000, 144, true],
  ])("a swipe of %i px in %i ms with actions %i wide opens: %s", (dx, ms, width, opens) => {
    expect(swipeOpensRow(dx, ms, swipeOffset(false, dx, width), width)).toBe(opens);
  });

  it("never drags more than 20 px beyond the actions nor past closed", () => {
    expect(swipeOffset(false, -500, 72)).toBe(-92);
    expect(swipeOffset(true, 500, 72)).toBe(0);
    expect(swipeOffset(true, 10, 72)).toBe(-62);
  });
});
