// The host under faults, in the real program under Xvfb: SIGKILLs while the page
// commits, a killed page process, and downloads the page never reads.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startDisplay, type Display } from "./host/harness";
import { runKillCycles } from "./host-faults/faultRun";
import { killTheNetworkProcess, killThePageProcess, unreadBodiesThenReload } from "./host-faults/scenarios";

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display?.stop();
});

describe("the host under faults", () => {
  test("killed at random moments while committing, the database file stays whole with every reported commit", async () => {
    const outcomes = await runKillCycles(display, { kills: 4 });
    expect(outcomes.map((o) => o.size)).toEqual([1, 1000, 1, 1000]);
    for (const outcome of outcomes) expect(outcome.problems).toEqual([]);
    expect(outcomes.reduce((n, o) => n + o.reported, 0)).toBeGreaterThan(0);
  }, 240_000);

  test("a killed page process is loaded again; the third end within a minute shows the error page", async () => {
    const figures = await killThePageProcess(display);
    expect(figures.backAfterMs).toHaveLength(2);
    expect(figures.commitsAfterReload).toBeGreaterThan(0);
    expect(figures.allOnDisk).toBe(true);
    expect(figures.errorPageShown).toBe(true);
    expect(figures.hostAlive).toBe(true);
  }, 180_000);

  test("of 1,000 downloads the page never reads, 16 open at once with bounded buffers; a reload frees them", async () => {
    const figures = await unreadBodiesThenReload(display, 1000);
    expect(figures.opened).toBe(16);
    expect(figures.refused).toBe(1000 - 16);
    expect(figures.refusal).toContain("too many requests open at once (at most 16)");
    // 16 buffers of at most 1 MiB (and a network piece) each, and one thread each, beside the host's own.
    expect(figures.open.rssMiB - figures.before.rssMiB).toBeLessThan(16 * 1.1 + 100);
    expect(figures.open.threads - figures.before.threads).toBeLessThanOrEqual(16 + 4);
    expect(figures.afterReload.threads).toBeLessThanOrEqual(Math.ceil(figures.before.threads * 1.1));
    expect(figures.afterReload.rssMiB).toBeLessThanOrEqual(figures.before.rssMiB * 1.1);
  }, 180_000);

  test("WebKit's network process killed 10 times while the page commits, beside busy processes: writing goes on every time", async () => {
    const figures = await killTheNetworkProcess(display, 10, 4);
    expect(figures.stalled, figures.stderr.slice(-2000)).toBe(0);
    expect(figures.kills).toHaveLength(10);
    expect(figures.allOnDisk).toBe(true);
    expect(figures.hostAlive).toBe(true);
    expect(figures.stderr).not.toContain("showing the error page");
    // The page, with what the cook typed, stays: its store starts again in place.
    expect(figures.kills.filter((k) => k.reloaded)).toEqual([]);
  }, 600_000);
});
