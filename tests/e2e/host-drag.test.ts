// The drag strip under a window manager: a drag moves the window by the pointer's
// movement once it passes 3 px; a double click maximises and restores.
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, findWindow, geometry, launch, moveUntilFollowed, releaseDrag, run, scriptFile, sleep, startDisplay, until, xdotool, type Display, type Running } from "./host/harness";

let display: Display;
beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
});
afterAll(async () => {
  await display?.stop();
});

// Until the page's own frame lands, the test puts a strip like its one on the page.
const strip = `
const strip = document.createElement("div");
strip.setAttribute("data-morvel-drag-region", "");
strip.style.cssText = "position:fixed;top:0;left:0;right:0;height:38px;z-index:9999";
document.body.prepend(strip);
strip.addEventListener("click", (e) => __MORVEL__.invoke("plugin:event|emit", { event: "probe://strip-click", payload: e.detail }));
__MORVEL__.invoke("plugin:event|emit", { event: "probe://strip-ready" });`;

const maximised = async (id: string) =>
  (await run(display.env, "xprop", ["-id", id, "_NET_WM_STATE"])).includes("_NET_WM_STATE_MAXIMIZED_HORZ");

// On a loaded machine xdotool can be held up between its two clicks past the double-click
// time: the page then counts two single clicks, and the double click is made again.
async function doubleClick(program: Running) {
  for (;;) {
    const seen = program.events.length;
    await xdotool(display, "click", "--repeat", "2", "--delay", "60", "1");
    const counts = await until(async () => {
      const clicks = program.events.slice(seen).filter((e) => e.name === "probe://strip-click");
      return clicks.length >= 2 && clicks.map((e) => e.payload as number);
    }, 30_000);
    if (counts.some((count) => count >= 2)) return;
    await sleep(1000); // past the double-click time, so the next two clicks count afresh
  }
}

test("dragging the strip moves the window and a double click toggles maximise", async () => {
  const program = launch(display, PROBE, ["--script", scriptFile(display, strip)]);
  try {
    await program.waitForEvent("probe://strip-ready");
    const id = await findWindow(display);
    const start = await geometry(display, id);
    const at = (dx: number, dy: number) => [start.x + 600 + dx, start.y + 20 + dy] as const;
    const moveTo = ([x, y]: readonly [number, number]) => xdotool(display, "mousemove", String(x), String(y));

    await moveTo(at(0, 0));
    await sleep(100);
    await xdotool(display, "mousedown", "1");
    await sleep(100);
    await moveTo(at(2, 1)); // under 3 px: still a click
    await sleep(200);
    expect(await geometry(display, id)).toEqual(start);
    await moveTo(at(20, 10));
    const moved = await moveUntilFollowed(display, id, at(100, 60), { x: start.x + 100, y: start.y + 60 });
    await releaseDrag(display);
    expect({ dx: moved.x - start.x, dy: moved.y - start.y }).toEqual({ dx: 100, dy: 60 });
    expect({ width: moved.width, height: moved.height }).toEqual({ width: start.width, height: start.height });
    expect(await geometry(display, id)).toEqual(moved);

    // A loaded machine can hand the page its input seconds late (up to 10 s seen after a move).
    await xdotool(display, "mousemove", String(moved.x + 600), String(moved.y + 20));
    await doubleClick(program);
    await until(() => maximised(id), 20_000);
    expect((await geometry(display, id)).width).toBe(1600);

    await xdotool(display, "mousemove", "800", "20");
    await doubleClick(program);
    await until(async () => !(await maximised(id)), 20_000);
    expect(await geometry(display, id)).toMatchObject({ width: start.width, height: start.height });
  } finally {
    await program.stop();
  }
});

test("a move the page asks for once the button is up is refused", async () => {
  // A busy page can ask that late; begun then, the move would have the window follow the
  // pointer with no button held until the next click.
  const late = `${strip}
strip.addEventListener("click", () => __MORVEL__.invoke("plugin:window|start_dragging").then(
  () => __MORVEL__.invoke("plugin:event|emit", { event: "probe://late-move", payload: "begun" }),
  (error) => __MORVEL__.invoke("plugin:event|emit", { event: "probe://late-move", payload: String(error) })));`;
  const program = launch(display, PROBE, ["--script", scriptFile(display, late)]);
  try {
    await program.waitForEvent("probe://strip-ready");
    const id = await findWindow(display);
    const start = await geometry(display, id);
    await xdotool(display, "mousemove", String(start.x + 600), String(start.y + 20));
    await xdotool(display, "click", "1");
    expect(await program.waitForEvent("probe://late-move")).toMatch(/no button press to drag with/);
  } finally {
    await program.stop();
  }
});
