/**
 * The hidden sidebar brought back in the desktop window under Xvfb, where the
 * title-bar strip lies over the top of the page: after Ctrl+B the "Show
 * sidebar" button sits below the strip, and a real click on it (through the
 * window, not the page's own events) shows the sidebar again.
 * A screenshot of the window with the sidebar hidden goes to MORVEL_SCREENSHOTS when set.
 */
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { PROBE, findWindow, launch, pagePrelude, pageSteps, scriptFile, shot, sleep, startDisplay, xdotool, type Display } from "./host/harness";

let display: Display;

beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display?.stop();
});

interface Hidden {
  readonly state: string | null;
  readonly x: number;
  readonly y: number;
  readonly top: number;
  readonly strip: number;
}

const script = `(async () => {
  ${pagePrelude}
  const sidebar = await find(() => document.querySelector('[data-slot="sidebar"]'));
  await pause(300);
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "b", ctrlKey: true, bubbles: true }));
  const button = await find(() => document.querySelector('button[aria-label="Show sidebar"]'));
  await find(() => sidebar.getAttribute("data-state") === "collapsed");
  // The frame slides while the sidebar collapses, slower on a busy machine: measure the button
  // once it has stopped moving.
  let box = button.getBoundingClientRect();
  for (let still = 0; still < 3; ) {
    await pause(150);
    const next = button.getBoundingClientRect();
    still = next.x === box.x && next.y === box.y ? still + 1 : 0;
    box = next;
  }
  const strip = document.querySelector(".desktop-drag-region")?.getBoundingClientRect().height ?? 0;
  await emit("sidebar://hidden", { state: sidebar.getAttribute("data-state"), x: box.x + box.width / 2, y: box.y + box.height / 2, top: box.top, strip });
  await find(() => sidebar.getAttribute("data-state") === "expanded");
  await emit("sidebar://shown", { buttonGone: !document.querySelector('button[aria-label="Show sidebar"]'), errors });
})().catch((error) => emit("sidebar://failed", String(error)));`;

describe("the sidebar in the desktop window", () => {
  test("comes back with a click on its button after Ctrl+B hid it", async () => {
    const program = launch(display, PROBE, ["--script", scriptFile(display, script)], { dbus: false });
    try {
      const step = pageSteps(program, "sidebar://failed");
      const hidden = (await step("sidebar://hidden", 60_000)) as Hidden;
      expect(hidden.state).toBe("collapsed");
      // The button clears the title-bar strip, which would take the press for a window drag.
      expect(hidden.strip).toBe(38);
      expect(hidden.top).toBeGreaterThanOrEqual(hidden.strip);

      const window = await findWindow(display);
      const folder = process.env["MORVEL_SCREENSHOTS"] ?? os.tmpdir();
      await shot(display, window, path.join(folder, "sidebar-hidden-window-1200x800.png"), { pointer: [[600, 400]] });
      await xdotool(display, "mousemove", "--window", window, String(Math.round(hidden.x)), String(Math.round(hidden.y)));
      // Under Xvfb a press that reaches the web view while it is still busy with the collapse can
      // be lost: press again until the page answers (a press on the shown sidebar does nothing).
      let shown: unknown;
      for (let press = 1; shown === undefined; press++) {
        await sleep(200);
        await xdotool(display, "click", "1");
        shown = await step("sidebar://shown", 5_000).catch((error) => {
          if (press === 4) throw error;
          return undefined;
        });
      }
      expect(shown).toEqual({ buttonGone: true, errors: [] });
    } finally {
      await program.stop();
    }
  });
});
