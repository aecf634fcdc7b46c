import { describe, expect, test } from "vitest";
import { createLocksFallback, installLocksFallback } from "./lockFallback";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("lock stand-in", () => {
  test("a second holder of one name starts only after the first finished, also when it failed", async () => {
    const locks = createLocksFallback();
    const events: string[] = [];
    let finishFirst!: () => void;
    const first = locks.request("n", { mode: "exclusive" }, async (lock) => {
      events.push(`first ${lock.name} ${lock.mode}`);
      await new Promise<void>((resolve) => (finishFirst = resolve));
      throw new Error("first failed");
    });
    const second = locks.request("n", async () => {
      events.push("second");
      return 42;
    });
    await tick();
    expect(events).toEqual(["first n exclusive"]);
    finishFirst();
    await expect(first).rejects.toThrow("first failed");
    await expect(second).resolves.toBe(42);
    expect(events).toEqual(["first n exclusive", "second"]);
  });

  test("a holder that never finishes keeps later requests of its name waiting, not of others", async () => {
    const locks = createLocksFallback();
    void locks.request("worker", () => new Promise(() => {}));
    let waiterRan = false;
    void locks.request("worker", () => {
      waiterRan = true;
    });
    await expect(locks.request("other", () => "free")).resolves.toBe("free");
    await tick();
    expect(waiterRan).toBe(false);
  });

  test("several waiters run one at a time", async () => {
    const locks = createLocksFallback();
    let inside = 0;
    let most = 0;
    const hold = async () => {
      inside += 1;
      most = Math.max(most, inside);
      await tick();
      inside -= 1;
    };
    await Promise.all([1, 2, 3, 4].map(() => locks.request("n", hold)));
    expect(most).toBe(1);
  });

  test("query reports nothing; installing keeps an existing lock manager", async () => {
    await expect(createLocksFallback().query()).resolves.toEqual({ held: [], pending: [] });
    const own = { request: () => 0 };
    const withLocks: { locks?: unknown } = { locks: own };
    installLocksFallback(withLocks);
    expect(withLocks.locks).toBe(own);
    const without: { locks?: unknown } = {};
    installLocksFallback(without);
    expect(typeof (without.locks as { request?: unknown }).request).toBe("function");
  });
});
