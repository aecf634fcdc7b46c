/**
 * What only the desktop window does for the page, tried in the real program
 * under Xvfb: its icon in every shipped size, no browser menu on a
 * right-click outside text fields or on a link to the program's own screens,
 * spelling suggestions in a text field's
 * menu, the sync-code scanner on a machine without a camera and its reader, the cook-mode
 * alarm, a method list's keys, a restored route to a recipe that is gone, and
 * an export file dragged from a file manager onto the import dialog.
 * Screenshots go to the temporary folder.
 */
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  PROBE, ROOT, findWindow, geometry, launch, run, shot, sleep, startDisplay, until, xdotool, type Display, type Running,
} from "./host/harness";
import { screenshotFile } from "./screenshots";
import { paprikaRecipe, zipFiles } from "./importArchive";
import { startPageDriver, type DrivenPage, type PageDriver } from "./host/pageDriver";
import { buildProbeWithPage } from "./host/pageProbe";

let display: Display;
let driver: PageDriver;
let probe = "";
let program: Running | undefined;
let page: DrivenPage;
let window = "";

beforeAll(async () => {
  driver = await startPageDriver();
  // Nothing answers there: the page stays off the network.
  process.env["VITE_MORVEL_RELAY_URL"] = "ws://127.0.0.1:9";
  try {
    probe = await buildProbeWithPage(path.join(import.meta.dirname, "kitchen-app"), "kitchen-app", true);
  } finally {
    delete process.env["VITE_MORVEL_RELAY_URL"];
  }
  display = await startDisplay();
  const script = path.join(display.home, "drive.js");
  writeFileSync(script, driver.script("page"));
  program = launch(display, probe, ["--script", script]);
  page = await driver.page("page");
  await page.run(`await d.find(() => document.querySelector('[data-slot="recipes-page"]'), 60000);`);
  window = await findWindow(display);
}, 900_000);

afterAll(async () => {
  await program?.stop();
  await display?.stop();
  await driver?.stop();
});

/**
 * The windows shown on the display; a popup menu is one of its own. The
 * program's window is always among them, so an empty answer is a search that
 * ran out of time on a busy machine, and is asked again.
 */
const shownWindows = () =>
  until(async () => {
    const ids = (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", ""])).trim().split("\n").filter(Boolean);
    return ids.length > 0 && ids;
  }, 60_000);

/** The middle of the first element `selector` picks, in the window's coordinates. */
const middleOf = (selector: string) =>
  page.run<[number, number]>(`const box = (await d.find(() => document.querySelector(${JSON.stringify(selector)}))).getBoundingClientRect();
    return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`);

const rightClickAt = async ([x, y]: [number, number]) => {
  await xdotool(display, "mousemove", "--window", window, String(x), String(y));
  await sleep(200);
  await xdotool(display, "click", "3");
};

describe("the desktop window's own services", () => {
  test("the window carries the icon in each size the program ships", async () => {
    // The application's own page, which ships the pictures.
    const own = launch(display, PROBE);
    try {
      const id = await until(async () => {
        const ids = (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", "^Morvel$"])).trim().split("\n");
        return ids.find((candidate) => candidate && candidate !== window);
      }, 60_000);
      // Only the headings: the pixels of the largest icon alone run to megabytes of text.
      const headings = await run(display.env, "sh", ["-c", `xprop -len 100000000 -id ${id} _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)'`]);
      const sizes = [...headings.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
      expect(sizes).toEqual(["16x16", "32x32", "180x180", "192x192", "512x512"]);
    } finally {
      await own.stop();
    }
  }, 120_000);

  test("a right-click on the page background opens no menu", async () => {
    const before = await shownWindows();
    await rightClickAt(await middleOf('[data-slot="recipe-count"]'));
    // A menu would be open within this time (the next test shows one in a text field).
    await sleep(1500);
    expect((await shownWindows()).filter((id) => !before.includes(id))).toEqual([]);
    await xdotool(display, "key", "Escape");
  });

  test("a right-click on a link to one of the program's own screens opens no menu", async () => {
    const before = await shownWindows();
    await page.run(`window.rightClicks = [];
      document.addEventListener("contextmenu", (event) => window.rightClicks.push(event.target.closest("a, input")?.tagName), true);`);
    // Its address (morvel-app://…#/mealplans) is of no use outside the program: no Copy Link Location.
    await rightClickAt(await middleOf('[data-slot="sidebar"] a[href$="/mealplans"]'));
    await page.run(`await d.find(() => window.rightClicks.length === 1);`);
    // Then one in the search field, whose menu shows. Had the link opened a menu, that menu
    // would hold the pointer and this click would only close it: the one menu shown would be
    // the link's single entry, or none.
    await rightClickAt(await middleOf('input[type="search"]'));
    // The field's editing entries (cut, copy, paste, delete, select all) stand several rows tall.
    const menu = await until(async () => {
      for (const id of (await shownWindows()).filter((shown) => !before.includes(shown))) {
        if ((await geometry(display, id)).height > 100) return id;
      }
      return undefined;
    }, 10_000);
    expect(await page.run(`return window.rightClicks;`)).toEqual(["A", "INPUT"]);
    await xdotool(display, "key", "Escape");
    await until(async () => !(await shownWindows()).includes(menu), 10_000);
  });

  test("a misspelled word in a text field gets spelling suggestions and the editing entries in its menu", async () => {
    const field = await middleOf('input[type="search"]');
    await xdotool(display, "mousemove", "--window", window, String(field[0]), String(field[1]));
    await xdotool(display, "click", "1");
    await xdotool(display, "type", "--delay", "60", "Soup wiht ");
    await page.run(`await d.find(() => document.querySelector('input[type="search"]').value === "Soup wiht ");`);
    await shot(display, window, "window-services-spelling.png", { pointer: [[900, 500], [910, 510]] });
    const before = await shownWindows();
    // On the misspelled word, right of the field's start.
    const word = await page.run<[number, number]>(`const box = document.querySelector('input[type="search"]').getBoundingClientRect();
      const probe = document.createElement("span");
      probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font:" + getComputedStyle(document.querySelector('input[type="search"]')).font;
      probe.textContent = "Soup wi";
      document.body.append(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      const left = box.left + parseFloat(getComputedStyle(document.querySelector('input[type="search"]')).paddingLeft);
      return [Math.round(left + width), Math.round(box.top + box.height / 2)];`);
    await rightClickAt(word);
    const menu = await until(async () => (await shownWindows()).find((id) => !before.includes(id)), 10_000);
    expect(menu).toBeTruthy();
    const menuPicture = screenshotFile("window-services-spelling-menu.png");
    if (menuPicture) {
      await sleep(500);
      await run(display.env, "import", ["-window", "root", menuPicture]);
    }
    await xdotool(display, "key", "Escape");
    await until(async () => !(await shownWindows()).includes(menu), 10_000);
  });

  test("the scanner without a camera says no camera was found", async () => {
    await page.run(`location.hash = "#/settings";
      d.click(await d.find(() => d.byText("button", "Scan QR Code from Another Device")));`);
    const shown = await page.run<string>(
      `return (await d.find(() => document.querySelector('[role="dialog"] p.text-destructive'), 30000)).textContent;`,
    );
    expect(shown).toBe("No camera found. Please use a device with a camera.");
    await shot(display, window, "window-services-scanner.png", { before: 1000, pointer: [[600, 400], [610, 410], [620, 420]] });
    await page.run(`d.click(d.byText('[role="dialog"] button', "Cancel"));`);
  });

  test("the scanner's reader, fetched through the program's own scheme, reads the sync code", async () => {
    const [link, read] = await page.run<[string, string | undefined]>(`location.hash = "#/settings";
      d.click(await d.find(() => d.byText("button", "Show My Sync Code")));
      const svg = await d.find(() => document.querySelector('[data-slot="sync-qr"] svg'));
      const image = new Image();
      image.src = "data:image/svg+xml;base64," + btoa(new XMLSerializer().serializeToString(svg));
      await image.decode();
      const canvas = Object.assign(document.createElement("canvas"), { width: 400, height: 400 });
      const draw = canvas.getContext("2d");
      draw.fillStyle = "#fff";
      draw.fillRect(0, 0, 400, 400);
      draw.drawImage(image, 50.3, 50.6, 300, 300);
      return [document.querySelector('input[aria-label="Sync link"]').value, await window.harness.readQrCode(draw.getImageData(0, 0, 400, 400))];`);
    expect(link).toContain("/sync#mnemonic=");
    expect(read).toBe(link);
  });

  test("a cook-mode timer started by a click sounds its alarm through a running audio output, closed with cook mode", async () => {
    await page.run(`
      window.__outputs = [];
      window.__alarmStates = [];
      const Output = window.AudioContext;
      window.AudioContext = class extends Output {
        constructor(...args) {
          super(...args);
          window.__outputs.push(this);
        }
      };
      const start = OscillatorNode.prototype.start;
      OscillatorNode.prototype.start = function (...args) {
        window.__alarmStates.push(this.context.state);
        return start.apply(this, args);
      };
      const id = await harness.createRecipe({ title: "Country loaf", lines: ["2 cups flour"],
        method: "<ol><li>Mix the flour.</li><li>Knead for 2 seconds.</li><li>Bake.</li></ol>" });
      location.hash = "#/recipes?recipeId=" + id;
      d.click(await d.find(() => d.byText("button", "Cook")));
      d.click(await d.find(() => document.querySelector('[aria-label="Go to step 2"]')));`);
    // The cook's own click: the web view lets sound start only from a user action.
    // Where it is once the steps have slid into place and the screen stopped moving.
    const chipNow = () =>
      page.run<[number, number]>(`const button = await d.find(() => d.byText('[data-slot="step-page"][aria-hidden="false"] button', "2 seconds"));
        const place = () => {
          const box = button.getBoundingClientRect();
          return box.left >= 0 && box.right <= innerWidth && box.width > 0 && [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
        };
        let last = null;
        return await d.find(() => {
          const now = place();
          const still = now && last && now[0] === last[0] && now[1] === last[1];
          last = now;
          return still && now;
        });`);
    await page.run(`window.__presses = [];
      document.addEventListener("pointerdown", (event) => window.__presses.push(event.clientX + "," + event.clientY + " " + event.target.outerHTML.slice(0, 80)), true);`);
    await until(async () => {
      const chip = await chipNow();
      await xdotool(display, "mousemove", "--window", window, String(chip[0] - 40), String(chip[1] + 40));
      await sleep(200);
      await xdotool(display, "mousemove", "--window", window, String(chip[0]), String(chip[1]));
      await sleep(200);
      await xdotool(display, "mousedown", "1");
      await sleep(100);
      await xdotool(display, "mouseup", "1");
      return page.run<boolean>(`return await d.find(() => document.querySelector('[data-slot="timer-pill"]'), 3000).then(() => true, () => false);`);
    }, 30_000).catch(async (error) => {
      throw new Error(`no timer started; presses seen: ${JSON.stringify(await page.run("return window.__presses;"))}`, { cause: error });
    });
    const sounded = await page.run(`await d.find(() => document.querySelector('[data-slot="timer-pill"][data-finished="true"]'), 30000);
      await d.find(() => window.__alarmStates.length > 0, 10000);
      return { outputs: window.__outputs.length, states: window.__alarmStates };`);
    expect(sounded).toEqual({ outputs: 1, states: ["running"] });
    const closed = await page.run(`d.click(await d.find(() => document.querySelector('button[aria-label="Exit cooking mode"]')));
      await d.find(() => window.__outputs.every((output) => output.state === "closed"), 10000);
      return window.__outputs.map((output) => output.state);`);
    expect(closed).toEqual(["closed"]);
  });

  test("in a method's list the keys indent and outdent with the focus kept, as the method's hint says, and Escape, then Tab, moves on", async () => {
    const method = `document.querySelector('[data-slot="sheet-content"] .method-editor .ProseMirror')`;
    await page.run(`const id = await harness.createRecipe({ title: "Roast chicken", lines: ["1 chicken"],
        method: "<ul><li><p>Roast for 1 hour 15 minutes.</p></li><li><p>Rest for 10 minutes.</p></li></ul><p>Carve.</p>" });
      location.hash = "#/recipes?recipeId=" + id;
      await d.find(() => ${method}, 60000);`);
    // The keys go to the window that has the display's focus, which an earlier test's menus may have taken.
    await xdotool(display, "windowfocus", "--sync", window);
    // The caret at the start of the second item, as a click there puts it, once the editor
    // itself has it there; again should the sheet be drawn anew meanwhile.
    await until(
      () => page.run<boolean>(`const method = ${method};
        if (!method) return false;
        const inSecondItem = () => method.editor?.state.selection.$from.parent.textContent === "Rest for 10 minutes.";
        if (document.activeElement !== method || !inSecondItem()) {
          method.focus();
          getSelection().collapse(method.querySelectorAll("li")[1].querySelector("p").firstChild, 0);
        }
        return await d.find(() => inSecondItem() && !document.getElementById("method-keys-hint")?.hidden, 2000).then(() => true, () => false);`),
      60_000,
    );
    const state = () =>
      page.run<{ focused: boolean; nested: number; hint: boolean }>(`const method = ${method};
        return { focused: Boolean(method) && document.activeElement === method, nested: method?.querySelectorAll("ul ul").length ?? -1,
          hint: document.getElementById("method-keys-hint")?.hidden === false };`);
    // Keys from the display, as the cook's keyboard sends them.
    const press = async (key: string, wanted: (now: Awaited<ReturnType<typeof state>>) => boolean) => {
      await xdotool(display, "key", key);
      let last: Awaited<ReturnType<typeof state>> | undefined;
      return until(async () => {
        last = await state();
        return wanted(last) && last;
      }, 20_000).catch((error) => {
        throw new Error(`after ${key}: ${JSON.stringify(last)}`, { cause: error });
      });
    };
    expect(await press("Tab", (now) => now.nested === 1)).toEqual({ focused: true, nested: 1, hint: true });
    const hintBox = await middleOf("#method-keys-hint");
    await shot(display, window, "window-method-list-keys.png", { pointer: [[hintBox[0], hintBox[1] + 60], [hintBox[0] + 10, hintBox[1] + 70]] });
    // Taking the picture leaves the window without the keyboard.
    await xdotool(display, "windowfocus", "--sync", window);
    // The window's web view names this key "Unidentified" (the display sends ISO_Left_Tab).
    expect(await press("shift+Tab", (now) => now.nested === 0)).toEqual({ focused: true, nested: 0, hint: true });
    await press("Tab", (now) => now.nested === 1);
    await xdotool(display, "key", "Escape");
    expect(await press("Tab", (now) => !now.focused)).toEqual({ focused: false, nested: 1, hint: false });
    expect(await page.run(`return Boolean(document.querySelector('[data-slot="sheet-content"]'));`)).toBe(true);
    await page.run(`location.hash = "#/recipes";
      await d.find(() => !document.querySelector('[data-slot="sheet-content"]'));`);
  });

  test("a restored route to a recipe that is gone closes its sheet and says so", async () => {
    await page.run(`localStorage.setItem("morvel-nav-state", JSON.stringify({ path: "/recipes?recipeId=GoneGoneGoneGoneGone00", timestamp: Date.now() }));
      history.replaceState(null, "", location.pathname);
      setTimeout(() => location.reload(), 100);`);
    page = await driver.page("page", page.load);
    const shown = await page.run(`const said = await d.find(() => [...document.querySelectorAll("[data-sonner-toast]")].find((t) => t.textContent.includes("This recipe no longer exists.")));
      await d.find(() => location.hash === "#/recipes" && !document.querySelector('[data-slot="sheet-content"]'));
      return [said.textContent.trim(), location.hash];`);
    expect(shown).toEqual(["This recipe no longer exists.", "#/recipes"]);
  });

  test("an export file dragged from a file manager onto the import dialog imports", async () => {
    const folder = path.join(display.home, "Exports");
    mkdirSync(folder, { recursive: true });
    const file = path.join(folder, "Dropped soup.paprikarecipes");
    writeFileSync(file, zipFiles({ "Dropped soup.paprikarecipe": paprikaRecipe({ name: "Dropped soup", ingredients: "1 onion", directions: "Cook." }) }));
    // It drags the file as file managers do: its address as text/uri-list, no file.
    const source = spawn(path.join(ROOT, "build/tests/host/morvel-drag-source"), [file, "1300", "100"], {
      env: display.env,
      stdio: ["ignore", "pipe", "inherit"],
    });
    let said = "";
    source.stdout!.on("data", (chunk: Buffer) => (said += chunk.toString()));
    try {
      await until(async () => said.includes("ready"), 30_000);
      await page.run(`location.hash = "#/settings";
        d.click(await d.find(() => d.byText("button", "Import Recipes")));
        await d.find(() => document.querySelector('[data-testid="import-drop-zone"]'));`);
      const zone = await middleOf('[data-testid="import-drop-zone"]');
      // What the page saw of each drag and what it said, for the failure message; an
      // alert would hold the page, so it is noted instead.
      await page.run(`window.__drops = [];
        for (const type of ["dragenter", "dragover", "drop"]) document.addEventListener(type, (e) => {
          if (type !== "dragover" || window.__drops.at(-1) !== "dragover") window.__drops.push(type === "drop" ? "drop " + JSON.stringify([...e.dataTransfer.types]) + " " + e.dataTransfer.getData("text/uri-list") : type);
        }, true);
        window.__alerts = [];
        window.alert = (text) => window.__alerts.push(text);`);
      const chosen = () =>
        page.run<string | null>(`return document.querySelector('[data-testid="import-drop-zone"] p.font-medium')?.textContent ?? null;`);
      // A drag the display loses on a busy machine is made again.
      await until(async () => {
        await xdotool(display, "mousemove", "1380", "180");
        await sleep(200);
        await xdotool(display, "mousedown", "1");
        for (const [dx, dy] of [[10, 0], [30, 10], [-200, 100], [-600, 200]] as const) {
          await xdotool(display, "mousemove", String(1380 + dx), String(180 + dy));
          await sleep(150);
        }
        await xdotool(display, "mousemove", "--window", window, String(zone[0] - 20), String(zone[1]));
        await sleep(300);
        await xdotool(display, "mousemove", "--window", window, String(zone[0]), String(zone[1]));
        await sleep(300);
        await xdotool(display, "mouseup", "1");
        return until(async () => (await chosen()) === "Dropped soup.paprikarecipes", 5_000).catch(() => undefined);
      }, 20_000).catch(async (error) => {
        throw new Error(`no file chosen: ${said} ${JSON.stringify(await page.run("return [window.__drops, window.__alerts];"))}`, { cause: error });
      });
      // The whole screen: the drag source beside the window, the dropped file in the dialog.
      const dropPicture = screenshotFile("window-services-drop.png");
      if (dropPicture) {
        for (const [x, y] of [[zone[0], zone[1] + 120], [zone[0] + 10, zone[1] + 130]] as const) {
          await xdotool(display, "mousemove", "--window", window, String(x), String(y));
          await sleep(500);
        }
        await run(display.env, "import", ["-window", "root", dropPicture]);
      }
      const summary = await page.run<string>(`d.click(d.byText('[role="dialog"] button', "Import"));
        return (await d.find(() => d.byText('[role="dialog"] *', "Import Complete!") && document.querySelector('[role="dialog"]'), 60000)).textContent;`);
      expect(summary).toContain("Successfully imported 1 recipes");
      await page.run(`d.click(d.byText('[role="dialog"] button', "Done"));
        location.hash = "#/recipes";
        await d.find(() => d.byText('[data-slot="recipe-card"] *', "Dropped soup"));`);
    } finally {
      source.kill();
    }
  });
});
