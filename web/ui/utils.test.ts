import { describe, expect, it } from "vitest";
import { cn } from "./utils";

describe("cn", () => {
  it.each([
    [["px-2", "px-4"], "px-4"],
    [["bg-primary", false, undefined, "text-sm"], "bg-primary text-sm"],
    [["bg-primary", "bg-meal-dinner-bg"], "bg-meal-dinner-bg"],
    [["text-muted-foreground", "text-sm"], "text-muted-foreground text-sm"],
    [["rounded-md", { "rounded-xl": true }], "rounded-xl"],
  ])("%j gives %s", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
