import { describe, expect, it } from "vitest";
import { createMovableClock } from "./movableClock";

// A system clock that stands still, whose timers fire only when told to.
const standingSystem = () => {
  const timers = new Map<number, () => void>();
  let last = 0;
  return {
    now: () => 1_000_000,
    timers: {
      setTimeout: (callback: () => void) => (timers.set(++last, callback), last),
      clearTimeout: (handle: unknown) => void timers.delete(handle as number),
    },
    fireAll: () => {
      const due = [...timers.values()];
      timers.clear();
      due.forEach((callback) => callback());
    },
  };
};

describe("a movable clock", () => {
  it.each([
    { name: "fires a timer only once the clock reaches it", timers: [60_000], moves: [59_999], fired: [] },
    { name: "fires every timer the move passes, earliest first", timers: [30_000, 10_000, 90_000], moves: [60_000], fired: [10_000, 30_000] },
    { name: "adds up its moves", timers: [120_000], moves: [50_000, 50_000, 20_000], fired: [120_000] },
  ])("$name", ({ timers, moves, fired }) => {
    const system = standingSystem();
    const clock = createMovableClock(system, system.timers);
    const seen: number[] = [];
    for (const millis of timers) clock.timers.setTimeout(() => seen.push(millis), millis);
    for (const millis of moves) clock.moveOn(millis);
    expect(seen).toEqual(fired);
    expect(clock.time.now()).toBe(1_000_000 + moves.reduce((a, b) => a + b, 0));
    expect(clock.time.nowIso()).toBe(new Date(clock.time.now()).toISOString());
  });

  it("never fires a cleared timer, nor one fired already, nor one an earlier timer cleared", () => {
    const system = standingSystem();
    const clock = createMovableClock(system, system.timers);
    const seen: string[] = [];
    const cleared = clock.timers.setTimeout(() => seen.push("cleared"), 1_000);
    clock.timers.clearTimeout(cleared);
    clock.timers.setTimeout(() => seen.push("by itself"), 2_000);
    system.fireAll();
    let later: unknown; // eslint-disable-line prefer-const -- the first timer clears it before it is set
    clock.timers.setTimeout(() => {
      seen.push("first");
      clock.timers.clearTimeout(later);
    }, 3_000);
    later = clock.timers.setTimeout(() => seen.push("later"), 4_000);
    clock.moveOn(5_000);
    system.fireAll();
    expect(seen).toEqual(["by itself", "first"]);
  });
});
