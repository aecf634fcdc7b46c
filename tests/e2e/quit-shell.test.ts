/**
 * Quitting the real window right after typing keeps what was typed: a title
 * typed into a new recipe with Ctrl+Q pressed at once, and a method typed with
 * the window closed at once by its ✕ or by the window manager (Alt+F4), are
 * there after the program starts again. A page whose store never answers does
 * not keep the program from quitting.
 */
import { afterEach, describe, expect, test } from "vitest";
import {
  PROBE, findWindow, geometry, launch, pageSteps, scriptFile, startDisplay, xdotool, type Display, type Running,
} from "./host/harness";

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

const helpers = `
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const wait = async (find, ms = 120000) => {
    const started = Date.now();
    for (;;) {
      const found = find();
      if (found) return found;
      if (Date.now() - started > ms) throw new Error("timed out waiting: " + find);
      await sleep(50);
    }
  };
  const byText = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim() === text);
  const titleField = () => document.querySelector('textarea[aria-label="Recipe Title"]');
  const methodField = () => document.querySelector('.method-editor [contenteditable="true"]');
  const run = (body) => body().catch((error) => emit("quit://failed", String(error)));
`;

type Field = "title" | "method";

/** Opens a new recipe and puts the caret in `field` with its text selected, then says the recipe's id. */
const prepareScript = (field: Field, extra = "") => `${helpers} run(async () => {
  (await wait(() => byText("button", "Add Recipe"))).click();
  await wait(() => titleField()?.value === "New Recipe");
  const id = new URLSearchParams(location.hash.split("?")[1]).get("recipeId");
  const field = await wait(${field === "title" ? "titleField" : "methodField"});
  // Once the sheet has slid in, so the keys land in the field.
  await wait(() => document.querySelector('[data-slot="sheet-content"]').getAnimations().every((a) => a.playState === "finished"));
  field.focus();
  ${field === "title" ? "field.select();" : ""}
  ${extra}
  await wait(() => document.activeElement === field);
  await emit("quit://ready", id);
});`;

/** Opens the recipe in a fresh start and gives its title and method as stored. */
const readBackScript = (id: string) => `${helpers} run(async () => {
  await wait(() => document.querySelector('[data-slot="page-layout"]'));
  location.hash = "#/recipes?recipeId=${id}";
  const title = (await wait(() => titleField()?.value && titleField())).value;
  const method = (await wait(methodField)).textContent;
  await emit("quit://read", { title, method });
});`;

const start = async (display: Display, script: string): Promise<Running> => {
  const running = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  cleanup.push(() => running.stop());
  return running;
};

const step = (running: Running) => pageSteps(running, "quit://failed");

/** Types `text` into the window as a user would, key by key. */
const typeInto = (display: Display, text: string) =>
  xdotool(display, "type", "--delay", "15", text);

const readBack = async (display: Display, id: string) => {
  const running = await start(display, readBackScript(id));
  const stored = (await step(running)("quit://read", 180_000)) as { title: string; method: string };
  await running.stop();
  return stored;
};

/** The window's ✕, at the left of the buttons over the page's top left corner. */
const clickClose = async (display: Display, window: string) => {
  const g = await geometry(display, window);
  const frame = (g.width - 1200) / 2;
  await xdotool(display, "mousemove", String(g.x + frame + 20), String(g.y + frame + 19), "click", "1");
};

describe("quitting right after typing", () => {
  test("Ctrl+Q pressed at once keeps the title just typed", async () => {
    const display = await startDisplay({ windowManager: true });
    cleanup.push(() => display.stop());
    const first = await start(display, prepareScript("title"));
    const id = (await step(first)("quit://ready", 180_000)) as string;
    const window = await findWindow(display);
    await xdotool(display, "windowactivate", "--sync", window);
    await typeInto(display, "Quince tart");
    await xdotool(display, "key", "ctrl+q");
    expect(await first.exit).toBe(0);

    expect((await readBack(display, id)).title).toBe("Quince tart");
  });

  test.each([
    ["its ✕", clickClose],
    ["the window manager (Alt+F4)", (display: Display) => xdotool(display, "key", "alt+F4")],
  ])("closing the window with %s at once keeps the method just typed", async (_way, close) => {
    const display = await startDisplay({ windowManager: true });
    cleanup.push(() => display.stop());
    const first = await start(display, prepareScript("method"));
    const id = (await step(first)("quit://ready", 180_000)) as string;
    const window = await findWindow(display);
    await xdotool(display, "windowactivate", "--sync", window);
    await typeInto(display, "Poach the quinces");
    await close(display, window);
    expect(await first.exit).toBe(0);

    expect((await readBack(display, id)).method).toBe("Poach the quinces");
  });

  test("a store that never answers does not keep the program from quitting", async () => {
    const display = await startDisplay({ windowManager: true });
    cleanup.push(() => display.stop());
    // From now on nothing reaches the database worker, so the typed title is never stored.
    const first = await start(display, prepareScript("title", "Worker.prototype.postMessage = () => {};"));
    await step(first)("quit://ready", 180_000);
    const window = await findWindow(display);
    await xdotool(display, "windowactivate", "--sync", window);
    await typeInto(display, "Never stored");
    await xdotool(display, "key", "ctrl+q");
    expect(await first.exit).toBe(0);
    expect(first.stderr()).toContain("quitting without the page's last edits");
  });
});
