import { describe, expect, it } from "vitest";
import { viewportClassOf } from "./viewport";

describe("viewportClassOf", () => {
  it.each([
    [767, "mobile"],
    [768, "tablet"],
    [1023, "tablet"],
    [1024, "desktop"],
  ])("width %i is %s", (width, expected) => expect(viewportClassOf(width)).toBe(expected));
});
