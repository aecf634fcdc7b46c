// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import {
  clearCookingState, cookingStateKey, inlineUnitsKey, loadCookingStep, loadInlineUnitsSetting, saveCookingState,
} from "./cookingState";

beforeEach(() => localStorage.clear());

describe("the saved step", () => {
  it("belongs to its recipe only and stays stored for the other", () => {
    saveCookingState("a", 2, 1000);
    expect(loadCookingStep("b", 1000)).toBeUndefined();
    expect(loadCookingStep("a", 1000)).toBe(2);
  });

  it("is valid for exactly 4 hours and removed one millisecond later", () => {
    saveCookingState("a", 3, 0);
    expect(loadCookingStep("a", 14_400_000)).toBe(3);
    expect(loadCookingStep("a", 14_400_001)).toBeUndefined();
    expect(localStorage.getItem(cookingStateKey)).toBeNull();
  });

  it("gives nothing for unreadable text or after clearing", () => {
    localStorage.setItem(cookingStateKey, "{nope");
    expect(loadCookingStep("a")).toBeUndefined();
    saveCookingState("a", 1);
    clearCookingState();
    expect(loadCookingStep("a")).toBeUndefined();
  });
});

describe("inline units", () => {
  it.each([["false", false], ["False", true], ["no", true], [null, true], ["true", true]])("%j reads as %s", (text, on) => {
    if (text !== null) localStorage.setItem(inlineUnitsKey, text);
    expect(loadInlineUnitsSetting()).toBe(on);
  });
});
