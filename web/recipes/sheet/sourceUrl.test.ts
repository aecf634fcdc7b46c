import { describe, expect, it } from "vitest";
import { isWebAddress, sourceLabel } from "./sourceUrl";

describe("source address", () => {
  it.each([
    ["an address shows its host name", "https://www.example.org/recipes/soup?x=1", "www.example.org"],
    ["20 characters that are no address show as typed", "grandma's notebook 1", "grandma's notebook 1"],
    ["40 characters show their first 25 and ...", "from the back of a very old cookbook page", "from the back of a very o..."],
  ])("%s", (_name, text, label) => expect(sourceLabel(text)).toBe(label));

  it.each([
    ["https://example.org", true],
    ["http://example.org/a", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["morvel://recipe", false],
    ["example.org", false],
  ])("%s opens: %s", (text, opens) => expect(isWebAddress(text)).toBe(opens));
});
