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
    // decimals, fractions and mixed numbers as a cook means them
    ["1.5 hours", 90],
    ["1,5 hours", 90],
    ["1 1/2 hours", 90],
    ["1-1/2 hours", 90],
    ["1½ hr", 90],
    ["1 ½ hours", 90],
    ["½ hour", 30],
    ["2 1/4 hours", 135],
    ["2.5 min", 3],
    ["1 1/2 hours 15 minutes", 105],
    ["0.75 h", 45],
    ["2 days", 2880],
    ["1 day 2 hours", 1560],
    // ranges and bare numbers read as before
    ["10-15 minutes", 15],
    ["1-2 hours", 120],
    ["10 to 15 minutes", 15],
    ["1/0 hours", undefined],
    // other units cannot be read as minutes
    ["5 months", undefined],
    ["30 seconds", undefined],
    ["2 weeks", undefined],
    ["1 hour 30 secs", undefined],
    ["0 min", undefined],
    ["0", undefined],
    ["about an hour", undefined],
    ["", undefined],
    [null, undefined],
    [undefined, undefined],
  ])("%j gives %j", (text, minutes) => expect(parseDurationMinutes(text)).toBe(minutes));
});
