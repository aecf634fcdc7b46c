import { describe, expect, it } from "vitest";
import { ratingAtKey, ratingAtPointer, ratingOverlayWidth, ratingToCommit } from "./ratingValue";

// Five 24 px stars 4 px apart.
const stars = [0, 1, 2, 3, 4].map((i) => ({ left: i * 28, width: 24 }));

describe("rating star values", () => {
  it.each<[number, number]>([
    [0, 0],
    [-3, 0],
    [1, 12],
    [2, 24],
    [7, 84 + 12],
    [10, 112 + 24],
    [14, 136],
  ])("rating %d fills %d px", (rating, width) => expect(ratingOverlayWidth(rating, stars)).toBe(width));

  it.each<[number, number]>([
    [100, 0],
    [90, 0],
    [111, 1],
    [150, 5],
    [200, 10],
    [260, 10],
  ])("a pointer at %d over a row at 100..200 gives %d", (x, rating) => expect(ratingAtPointer(x, 100, 100)).toBe(rating));

  it("a row without width gives 0", () => expect(ratingAtPointer(50, 0, 0)).toBe(0));

  it.each<[number, number, number]>([
    [6, 6, 0],
    [7, 6, 7],
    [0, 6, 0],
    [10, 12, 0],
  ])("choosing %d over %d commits %d", (chosen, current, committed) => expect(ratingToCommit(chosen, current)).toBe(committed));

  it.each<[string, number, number | undefined]>([
    ["ArrowRight", 4, 5],
    ["ArrowUp", 4, 5],
    ["ArrowLeft", 4, 3],
    ["ArrowDown", 4, 3],
    ["ArrowRight", 10, 10],
    ["ArrowLeft", 0, 0],
    ["PageUp", 9, 10],
    ["PageDown", 5, 3],
    ["Home", 7, 0],
    ["End", 3, 10],
    ["Enter", 3, undefined],
    ["a", 3, undefined],
  ])("%s from %d gives %s", (key, current, rating) => expect(ratingAtKey(key, current)).toBe(rating));
});
