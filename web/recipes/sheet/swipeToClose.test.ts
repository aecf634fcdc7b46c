import { describe, expect, it } from "vitest";
import { swipeCloses, swipeDirection } from "./swipeToClose";

describe("swipe to close", () => {
  it.each([
    [5, 3, "undecided"],
    [30, 5, "swipe"],
    [5, 30, "scroll"],
    [-30, 2, "scroll"],
    [12, 12, "scroll"],
  ] as const)("a first movement of %i,%i is %s", (dx, dy, kind) => expect(swipeDirection(dx, dy)).toBe(kind));

  it.each([
    [60, 100, true],
    [81, 2000, true],
    [60, 200, false],
    [40, 500, false],
  ])("%i px in %i ms closes: %s", (distance, ms, closes) => expect(swipeCloses(distance, ms)).toBe(closes));
});
