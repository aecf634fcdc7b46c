import { afterAll, describe, expect, it } from "vitest";
import { addMonths, fromDateKey, monthGridDays, monthKeyRange, toDateKey, weekDays, weekKeyRange, localDay } from "./dates";
import { longDayTitle, monthTitle, weekTitle } from "./dateTexts";

const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

// Node reads TZ again on every assignment, so one file can walk the zones.
describe.each(["Asia/Tokyo", "America/Los_Angeles", "UTC"])("under TZ=%s", (zone) => {
  const inZone = <T>(run: () => T): T => {
    process.env.TZ = zone;
    return run();
  };

  it.each([
    // month, leading days, month days, trailing days
    [{ year: 2025, month: 2 }, 6, 31, 5], // March 2025 starts on a Saturday
    [{ year: 2026, month: 1 }, 0, 28, 0], // February 2026: four whole weeks
    [{ year: 2024, month: 1 }, 4, 29, 2], // leap February
    [{ year: 2025, month: 5 }, 0, 30, 5], // June 2025 starts on a Sunday
  ])("the grid of %o has %i leading, %i own and %i trailing days", (month, leading, own, trailing) =>
    inZone(() => {
      const days = monthGridDays(month);
      expect(days).toHaveLength(leading + own + trailing);
      expect(days.length % 7).toBe(0);
      expect(days[0]!.getDay()).toBe(0);
      const inMonth = days.filter((day) => day.getMonth() === month.month);
      expect(inMonth.map((day) => day.getDate())).toEqual(Array.from({ length: own }, (_, i) => i + 1));
      expect(days.indexOf(inMonth[0]!)).toBe(leading);
      expect(new Set(days.map(toDateKey)).size).toBe(days.length);
    }),
  );

  it("keys the first of a month to its own date and names the plan and its range", () =>
    inZone(() => {
      expect(toDateKey(localDay(2025, 2, 1))).toBe("2025-03-01");
      expect(toDateKey(new Date(2025, 2, 1, 23, 59))).toBe("2025-03-01");
      expect(toDateKey(new Date(2025, 2, 1, 0, 0))).toBe("2025-03-01");
      expect(monthTitle({ year: 2025, month: 2 })).toBe("March 2025");
      expect(monthKeyRange({ year: 2025, month: 2 })).toEqual({ first: "2025-03-01", last: "2025-03-31" });
      expect(monthKeyRange({ year: 2024, month: 1 })).toEqual({ first: "2024-02-01", last: "2024-02-29" });
      expect(longDayTitle(localDay(2025, 2, 10))).toBe("Monday, March 10");
    }),
  );

  it("titles the week of Wednesday 2025-03-12 'Mar 9 – Mar 15, 2025' and crosses years", () =>
    inZone(() => {
      const week = weekDays(localDay(2025, 2, 12));
      expect(week.map(toDateKey)).toEqual([
        "2025-03-09", "2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13", "2025-03-14", "2025-03-15",
      ]);
      expect(weekTitle(week[0]!)).toBe("Mar 9 – Mar 15, 2025");
      expect(weekKeyRange(week[0]!)).toEqual({ first: "2025-03-09", last: "2025-03-15" });
      const newYear = weekDays(localDay(2026, 0, 1));
      expect(weekTitle(newYear[0]!)).toBe("Dec 28 – Jan 3, 2026");
    }),
  );

  it("keeps days whole across the daylight-saving change", () =>
    inZone(() => {
      // 2025-03-09 and 2025-11-02 are the change days in Los Angeles.
      expect(weekDays(localDay(2025, 2, 9)).map(toDateKey)[1]).toBe("2025-03-10");
      expect(weekDays(localDay(2025, 10, 5)).map(toDateKey)).toContain("2025-11-02");
      expect(monthGridDays({ year: 2025, month: 10 }).map(toDateKey)).toContain("2025-11-03");
    }),
  );
});

describe("months and keys", () => {
  it.each([
    [{ year: 2025, month: 0 }, -1, { year: 2024, month: 11 }],
    [{ year: 2025, month: 11 }, 1, { year: 2026, month: 0 }],
    [{ year: 2025, month: 5 }, -18, { year: 2023, month: 11 }],
  ])("%o moved by %i is %o", (from, by, to) => expect(addMonths(from, by)).toEqual(to));

  it.each([
    ["2025-03-05", true],
    ["2024-02-29", true],
    ["2025-02-29", false],
    ["2025-3-5", false],
    ["x", false],
  ])("%s is a real day key: %s", (key, real) => expect(fromDateKey(key) !== null).toBe(real));
});
