/**
 * The frame in the real window under Xvfb: the title-bar strip (first child
 * of the body, 38 px, still moves the window), hash routing, and a
 * `morvel:` import link given to a second start reaching the running page.
 * Screenshots of the window go to MORVEL_SCREENSHOTS when that is set.
 */
import { spawn } from "node:child_process";
import { describe, expect, test } from "vitest";
import {
  PROBE, PROGRAM, findWindow, geometry, launch, moveUntilFollowed, releaseDrag, run, scriptFile, sleep, until, xdotool,
  type Display,
} from "./host/harness";
import { screenshotFile } from "./screenshots";
import { displayWithBus } from "./host/suiteDisplay";

let display: Display;
let onBus: Display;
displayWithBus({ windowManager: true }, (made) => ({ display, onBus } = made));

interface FrameReport {
  bodyClasses: string[];
  firstChild: { className: string; dragAttribute: string | null; height: number; top: number };
  href: string;
}

// Reports the frame once the recipes screen is drawn, then every route it moves to.
const watch = `(async () => {
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  while (!document.querySelector('[data-slot="page-layout"]')) await new Promise((r) => setTimeout(r, 50));
  const first = document.body.firstElementChild;
  const box = first.getBoundingClientRect();
  await emit("frame://ready", {
    bodyClasses: [...document.body.classList],
    firstChild: { className: first.className, dragAttribute: first.getAttribute("data-morvel-drag-region"), height: box.height, top: box.top },
    href: location.href,
  });
  let seen = location.href;
  setInterval(() => {
    if (location.href !== seen) emit("frame://route", (seen = location.href));
  }, 50);
})();`;

// The window settles for `before` ms first: the web view under Xvfb paints slowly.
const screenshot = async (id: string, name: string, before: number) => {
  const file = screenshotFile(name);
  if (!file) return;
  await sleep(before);
  await run(display.env, "import", ["-window", id, file]);
};

describe("the frame in the desktop window", () => {
  test("the strip, hash routing, moving the window, and an import link from a second start", async () => {
    const program = launch(onBus, PROBE, ["--script", scriptFile(display, watch)], { dbus: false });
    try {
      const report = (await program.waitForEvent("frame://ready", 60_000)) as FrameReport;
      expect(report.bodyClasses).toContain("desktop-shell");
      expect(report.firstChild).toEqual({ className: "desktop-drag-region", dragAttribute: "", height: 38, top: 0 });
      // The route sits in the fragment; the address itself stays the page's file.
      const [page, route] = report.href.split("#");
      expect({ page, route }).toEqual({ page: "morvel-app://localhost/index.html", route: "/recipes" });

      const id = await findWindow(display);
      await screenshot(id, "frame-window-1200x800.png", 2000);

      // A drag on the strip, over the sidebar's title, still moves the window.
      const start = await geometry(display, id);
      await xdotool(display, "mousemove", String(start.x + 600), String(start.y + 20));
      await sleep(100);
      await xdotool(display, "mousedown", "1");
      await sleep(100);
      await xdotool(display, "mousemove", String(start.x + 620), String(start.y + 30));
      await sleep(150);
      const moved = await moveUntilFollowed(display, id, [start.x + 700, start.y + 80], { x: start.x + 100, y: start.y + 60 });
      await releaseDrag(display);
      expect({ dx: moved.x - start.x, dy: moved.y - start.y }).toEqual({ dx: 100, dy: 60 });

      // The import page fetches the address: a closed local port keeps the test off the network.
      const link = "morvel://import?url=http%3A%2F%2F127.0.0.1%3A9%2Fsoup&sync=ignored";
      const second = spawn(PROGRAM, [link], { env: onBus.env, stdio: "ignore" });
      expect(await new Promise((resolve) => second.once("exit", resolve))).toBe(0);
      await until(
        async () => program.events.some((e) => e.name === "frame://route" && e.payload === `${page}#/import?url=http%3A%2F%2F127.0.0.1%3A9%2Fsoup`),
        10_000,
      );

      await xdotool(display, "windowsize", id, "800", "600");
      await screenshot(id, "frame-window-800x600.png", 800);
    } finally {
      await program.stop();
    }
  });
});
