import { describe, expect, it } from "vitest";
import { isDesktopShell } from "./shellDetection";

describe("shell detection", () => {
  it.each([
    ["the desktop shell", { __MORVEL__: {} }, true],
    ["a plain browser", {}, false],
    ["no window", undefined, false],
  ])("in %s", (_, host, expected) => expect(isDesktopShell(host)).toBe(expected));
});
