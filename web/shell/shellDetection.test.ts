import { describe, expect, it } from "vitest";
import { isDesktopShell, isMobileShell, isNativeApp } from "./shellDetection";

describe("shell detection", () => {
  it.each([
    ["the desktop shell", { __MORVEL__: {} }, [true, false, true]],
    ["a plain browser", {}, [false, false, false]],
    ["no window", undefined, [false, false, false]],
  ])("in %s", (_, host, expected) =>
    expect([isDesktopShell(host), isMobileShell(host), isNativeApp(host)]).toEqual(expected),
  );
});
