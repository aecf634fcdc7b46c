/**
 * The recipe sheet in the real window under Xvfb: a title typed into a new
 * recipe whose sheet is closed at once is there after the program restarts;
 * "Print Recipe" opens a window of its own titled by the recipe, the page's
 * timers keep running while the print dialog is open, Cancel closes both, and
 * once printing (to a file) has ended the print window is gone too.
 * A screenshot of the open sheet is written to the temporary folder.
 */
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, findWindow, geometry, launch, run, scriptFile, sleep, startDisplay, until, xdotool, type Display } from "./host/harness";
import { pageHelpers } from "./host/pageHelpers";
import { screenshotFile } from "./screenshots";

let display: Display;

beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
});
afterAll(async () => {
  await display?.stop();
});

const helpers = pageHelpers("sheet://failed");

const title = "Window soup & <bread>";

/** Whether a file of the store (the database or its journal) holds the text, written by the host. */
const storeHolds = (display: Display, text: string) => {
  const folder = path.join(display.home, ".local/share/app.morvel.desktop/Darvo");
  const bytes = Buffer.from(text);
  return readdirSync(folder).some((file) => readFileSync(path.join(folder, file)).includes(bytes));
};

const visible = async (display: Display, name: string) =>
  (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", name])).trim() !== "";

const editScript = `(async () => {
  ${helpers}
  try {
    (await wait(() => byText("button", "Add Recipe"))).click();
    const field = await wait(titleField);
    const id = new URLSearchParams(location.hash.split("?")[1]).get("recipeId");
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, ${JSON.stringify(title)});
    field.dispatchEvent(new Event("input", { bubbles: true }));
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await wait(() => !location.hash.includes("recipeId"));
    await emit("sheet://edited", id);
  } catch (error) {
    await emit("sheet://edited", "failed: " + error);
  }
})();`;

const checkScript = (id: string) => `(async () => {
  ${helpers}
  try {
    await wait(() => document.querySelector('[data-slot="page-layout"]'));
    location.hash = "#/recipes?recipeId=${id}";
    await wait(() => titleField()?.value);
    await emit("sheet://shown", titleField().value);
    // Printing needs the user's own click: the test clicks where these say.
    const centre = (element) => { const r = element.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; };
    // Measured once the sheet and the menu have slid into place: still for half a second.
    const settled = async (find) => {
      let last = "", since = Date.now();
      for (;;) {
        const at = centre(await wait(find, 120000));
        if (at.x + "," + at.y !== last) (last = at.x + "," + at.y), (since = Date.now());
        else if (Date.now() - since >= 500) return at;
        await sleep(50);
      }
    };
    await emit("sheet://more", await settled(() => document.querySelector('button[aria-label="More options"]')));
    // Each time the menu opens, where its item is once still.
    void (async () => {
      const openItem = () => byText('[role="menu"][data-state="open"] [role="menuitem"]', "Print Recipe");
      for (;;) {
        await wait(openItem, Infinity);
        await emit("sheet://item", await settled(openItem));
        await wait(() => !openItem(), Infinity);
      }
    })();
    // A page timer: its ticks stop arriving if the page is held while the dialog is up.
    let ticks = 0;
    setInterval(() => void emit("sheet://tick", ++ticks), 200);
  } catch (error) {
    await emit("sheet://shown", "failed: " + error);
    await emit("sheet://more", "failed: " + error);
  }
})();`;

test("an edit survives closing the sheet and restarting; printing opens its window", async () => {
  const first = launch(display, PROBE, ["--script", scriptFile(display, editScript)]);
  let id: string;
  try {
    id = (await first.waitForEvent("sheet://edited", 90_000)) as string;
    expect(id).toMatch(/^[\w-]{22}$/);
    // The write is on its way: once the store's files hold it, the next start reads it back.
    await until(async () => storeHolds(display, title), 60_000);
  } finally {
    await first.stop();
  }

  // Printing to a file writes into the program's working folder.
  const second = launch(display, PROBE, ["--script", scriptFile(display, checkScript(id))], { cwd: display.home });
  try {
    expect(await second.waitForEvent("sheet://shown", 90_000)).toBe(title);
    const window = await findWindow(display);
    const picture = screenshotFile("morvel-sheet-window.png");
    if (picture) {
      // The web view under Xvfb paints slowly; wait before looking.
      await sleep(4000);
      await run(display.env, "import", ["-window", window, picture]);
    }
    const g = await geometry(display, window);
    const frame = (g.width - 1200) / 2;
    const click = async (point: { x: number; y: number }) => {
      await xdotool(display, "mousemove", String(Math.round(g.x + frame + point.x)), String(Math.round(g.y + frame + point.y)));
      await sleep(200);
      await xdotool(display, "click", "1");
    };
    const more = (await second.waitForEvent("sheet://more", 60_000)) as { x: number; y: number };
    await click(more);
    // A press can be lost on a busy display; the menu not opening is pressed for again.
    const item = (await second.waitForEvent("sheet://item", 20_000).catch(async () => {
      await click(more);
      return second.waitForEvent("sheet://item", 60_000);
    })) as { x: number; y: number };
    await click(item);
    const opened = second.events.filter((e) => e.name === "sheet://item").length;
    const printTitle = `^${title.replace(/[&<>]/g, ".")}$`;
    expect(await findWindow(display, printTitle)).toBeTruthy();

    // The print dialog is up, and the page's timer still ticks.
    const dialog = await findWindow(display, "^Print$");
    const ticks = () => second.events.filter((e) => e.name === "sheet://tick").length;
    const seen = ticks();
    await until(async () => ticks() >= seen + 5, 30_000);
    expect(await visible(display, "^Print$")).toBe(true);

    // Cancel closes the dialog and the print window with it.
    await xdotool(display, "windowactivate", "--sync", dialog);
    await xdotool(display, "key", "Escape");
    const closed = await until(async () => !(await visible(display, "^Print$")) && "dialog closed", 30_000).catch(() => "dialog still open");
    const gone = await until(async () => !(await visible(display, printTitle)) && "print window gone", 30_000).catch(() => "print window still open");
    expect([closed, gone]).toEqual(["dialog closed", "print window gone"]);
    expect(await visible(display, "^Morvel$")).toBe(true);

    // Printed (to a file, the one printer here), the print window closes once printing has ended.
    await xdotool(display, "windowactivate", "--sync", window);
    await click(more);
    await until(async () => second.events.filter((e) => e.name === "sheet://item").length >= opened + 1, 60_000);
    await click(item);
    expect(await findWindow(display, printTitle)).toBeTruthy();
    const printing = await findWindow(display, "^Print$");
    await xdotool(display, "windowactivate", "--sync", printing);
    // Pick the one printer in the list; Return there prints.
    const d = await geometry(display, printing);
    await xdotool(display, "mousemove", String(d.x + 100), String(d.y + 92));
    await xdotool(display, "click", "1");
    await sleep(500);
    await xdotool(display, "key", "Return");
    const printed = await until(async () => !(await visible(display, printTitle)) && "print window gone", 60_000).catch(
      () => "print window still open",
    );
    expect(printed).toBe("print window gone");
    const pdfs = execFileSync("find", [display.home, "-name", "*.pdf"]).toString().trim().split("\n").filter(Boolean);
    expect(pdfs.length).toBe(1);
    expect(statSync(pdfs[0]!).size).toBeGreaterThan(1000);
  } finally {
    await second.stop();
  }
});
