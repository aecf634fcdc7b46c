import { describe, expect, it } from "vitest";
import { parseDurationMinutes } from "./parseDurationMinutes";

describe("parseDurationMinutes", () => {
  it.each<[string | null | undefined, number | undefined]>([
    ["PT1H", 60],
    ["PT1H30M", 90],
    ["pt", 0],
    ["PT45S", 0],
    ["  PT20M ", 20],
    ["Optional: 1 hour", 60],
    ["1 hour 20 mins", 80],
    ["1h30m", 90],
    ["2 hrs", 120],
    ["45", 45],
    ["90", 90],
    ["45 Minutes", 45],
    ["20 min, then 1 hr", 80],
    ["0 min", undefined],
    ["0", undefined],
    ["about an hour", undefined],
    ["", undefined],
    [null, undefined],
    [undefined, undefined],
  ])("%j gives %j", (text, minutes) => expect(parseDurationMinutes(text)).toBe(minutes));
});
