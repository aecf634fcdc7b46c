import { describe, expect, test } from "vitest";
import { ok } from "../types/result";
import { abortable } from "./abortable";
import { parseDuration } from "./duration";
import { createMutex } from "./mutex";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("mutex", () => {
  test("tasks run one at a time, first come first served, also after a failure", async () => {
    const mutex = createMutex();
    const order: string[] = [];
    const task = (name: string, fail = false) => async () => {
      order.push(`start ${name}`);
      await tick();
      order.push(`end ${name}`);
      if (fail) throw new Error(name);
      return ok(name);
    };
    const results = await Promise.allSettled([
      mutex.withLock(task("a")),
      mutex.withLock(task("b", true)),
      mutex.withLock(task("c")),
    ]);
    expect(order).toEqual(["start a", "end a", "start b", "end b", "start c", "end c"]);
    expect(results.map((r) => r.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
  });

  test("a waiting task whose signal aborts never runs and gives up its turn", async () => {
    const mutex = createMutex();
    const controller = new AbortController();
    const ran: string[] = [];
    const first = mutex.withLock(async () => {
      await tick();
      return ok(ran.push("first"));
    });
    const second = mutex.withLock(async () => ok(ran.push("second")), controller.signal);
    const third = mutex.withLock(async () => ok(ran.push("third")));
    controller.abort("stop");
    expect(await second).toEqual({ ok: false, error: { type: "AbortError", reason: "stop" } });
    await Promise.all([first, third]);
    expect(ran).toEqual(["first", "third"]);
  });
});

describe("abortable", () => {
  const never = abortable((_signal?: AbortSignal) => new Promise<ReturnType<typeof ok<number>>>(() => {}));
  const quick = abortable(async (_signal?: AbortSignal) => ok(7));

  test.each([
    { name: "no signal runs the operation", run: () => quick(), expected: ok(7) },
    {
      name: "an aborted signal ends at once",
      run: () => never(AbortSignal.abort("early")),
      expected: { ok: false, error: { type: "AbortError", reason: "early" } },
    },
    {
      name: "a later abort wins the race",
      run: () => {
        const controller = new AbortController();
        setTimeout(() => controller.abort("late"), 1);
        return never(controller.signal);
      },
      expected: { ok: false, error: { type: "AbortError", reason: "late" } },
    },
    { name: "an operation that ends first wins", run: () => quick(new AbortController().signal), expected: ok(7) },
  ])("$name", async ({ run, expected }) => {
    expect(await run()).toEqual(expected);
  });
});

describe("duration texts", () => {
  test.each([
    ["1s", 1000],
    ["30s", 30_000],
    ["250ms", 250],
    ["1m 30s", 90_000],
    [" 2h1d ", 93_600_000],
    ["", null],
    ["5", null],
    ["1 week", null],
    ["s", null],
  ])("%j is %j", (text, millis) => {
    expect(parseDuration(text)).toBe(millis);
  });
});
