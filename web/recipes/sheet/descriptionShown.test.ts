import { describe, expect, it } from "vitest";
import { descriptionShown } from "./descriptionShown";

describe("the description field", () => {
  it.each([
    ["wider than a phone, a recipe without one", false, null, "", true],
    ["on a phone, a recipe without one", true, null, "", false],
    ["on a phone, an empty stored text", true, "", "", false],
    ["on a phone, a recipe with one", true, "Thick and green.", "Thick and green.", true],
    ["on a phone, one emptied while editing", true, "Thick and green.", "", true],
    ["on a phone, one typed before the window narrowed", true, null, "Thick", true],
  ])("%s: shown %s", (_name, phone, first, typed, shown) => expect(descriptionShown(phone, first, typed)).toBe(shown));
});
