// The real program under Xvfb: its window, what the page reports through the bridge,
// the minimum size, quitting, and a start whose context fails.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  PROBE, PROGRAM, findWindow, geometry, launch, run, scriptFile, sleep, startDisplay, until, xdotool,
  type Display,
} from "./host/harness";

let display: Display;
beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
});
afterAll(async () => {
  await display?.stop();
});

describe("the window", () => {
  test("opens as Morvel at 1200x800, stops at 800x600 when shrunk, and Ctrl+Q ends it with status 0", async () => {
    const program = launch(display, PROGRAM);
    try {
      const id = await findWindow(display);
      expect((await xdotool(display, "getwindowname", id)).trim()).toBe("Morvel");
      const opened = await geometry(display, id);
      // The client-side frame adds the same thin resize border at every size.
      const frame = { width: opened.width - 1200, height: opened.height - 800 };
      expect(frame.width).toBeGreaterThanOrEqual(0);
      expect(frame.width).toBeLessThanOrEqual(12);
      expect(frame.height).toBe(frame.width);

      await xdotool(display, "windowsize", id, "300", "200");
      const shrunk = await until(async () => {
        const g = await geometry(display, id);
        return g.width !== opened.width ? g : undefined;
      }, 5000);
      expect({ width: shrunk.width - frame.width, height: shrunk.height - frame.height }).toEqual({ width: 800, height: 600 });

      await xdotool(display, "windowactivate", "--sync", id);
      await xdotool(display, "key", "--clearmodifiers", "ctrl+q");
      expect(await Promise.race([program.exit, sleep(10_000).then(() => "still running")])).toBe(0);
    } finally {
      await program.stop();
    }
  });

  test("the page reports through the bridge that it was there before its first script, and its origin", async () => {
    const size = scriptFile(
      display,
      `__MORVEL__.invoke("plugin:event|emit", { event: "probe://size", payload: { width: innerWidth, height: innerHeight } });`,
    );
    const program = launch(display, PROBE, ["--script", size]);
    try {
      expect(await program.waitForEvent("morvel://page-started")).toMatchObject({
        bridgeAtFirstScript: true,
        origin: "morvel-app://localhost",
      });
      expect(await program.waitForEvent("probe://size")).toEqual({ width: 1200, height: 800 });

      // Closing the window through the window manager ends the process with 0 too.
      const id = await findWindow(display);
      await xdotool(display, "windowactivate", "--sync", id);
      await xdotool(display, "key", "alt+F4");
      expect(await Promise.race([program.exit, sleep(10_000).then(() => "still running")])).toBe(0);
    } finally {
      await program.stop();
    }
  });

  test.each([
    ["--fail-context", "application context failed during its creation"],
    ["--fail-service-setup", "running the application"],
  ])("a start with %s: one line on standard error, status 101, no window", async (flag, text) => {
    const program = launch(display, PROBE, [flag], { dbus: false });
    expect(await program.exit).toBe(101);
    const lines = program.stderr().split("\n").filter((l) => l !== "");
    expect(lines).toHaveLength(1);
    expect(program.stderr().endsWith("\n")).toBe(true);
    expect(lines[0]).toContain(text);
    expect((await run(display.env, "xdotool", ["search", "--name", "Morvel"])).trim()).toBe("");
  });
});
