/**
 * What the window lends the page only on the user's word, tried in the real
 * program under Xvfb: a file dragged in from another program becomes readable
 * once it is dropped on a drop zone that takes it, however long the user held
 * it first, and not when it is dropped where no zone is (the recipes screen)
 * or the drag is taken back; one the page's own drag names does not; the camera goes to the page's own
 * frame, never to a frame of another origin inside it; an import link whose
 * address is no web page, or empty, is refused before the question. Screenshots go to
 * the temporary folder.
 */
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  PROBE, PROGRAM, ROOT, findWindow, launch, scriptFile, shot, sleep, startDisplay, startSessionBus, until, xdotool,
  type Display, type SessionBus,
} from "./host/harness";
import { startPageDriver, type DrivenPage, type PageDriver } from "./host/pageDriver";
import { paprikaRecipe, zipFiles } from "./importArchive";

let display: Display;
let bus: SessionBus;
let driver: PageDriver;

beforeAll(async () => {
  display = await startDisplay();
  bus = await startSessionBus(display);
  driver = await startPageDriver();
});
afterAll(async () => {
  await driver?.stop();
  await bus?.stop();
  await display?.stop();
});

/** The real page, driven from the test, in a window of its own; stopped at the end of `body`. */
const withPage = async (name: string, args: string[], body: (page: DrivenPage, window: string) => Promise<void>) => {
  const program = launch(bus.display, PROBE, ["--script", scriptFile(display, driver.script(name)), ...args], { dbus: false });
  try {
    const page = await driver.page(name);
    await page.run(`await d.find(() => document.querySelector('[data-slot="page-layout"]'), 60000);`);
    await body(page, await findWindow(display));
  } finally {
    await program.stop();
  }
};

/** Left button down at `from`, a few moves, up at `to` (window coordinates); `from` null: where the pointer is. */
const drag = async (window: string, from: readonly [number, number] | null, to: readonly [number, number]) => {
  if (from) await xdotool(display, "mousemove", "--window", window, String(from[0]), String(from[1]));
  await sleep(200);
  await xdotool(display, "mousedown", "1");
  for (const step of [0.05, 0.2, 0.5, 0.8, 0.95, 1]) {
    const [x0, y0] = from ?? to;
    await xdotool(display, "mousemove", "--window", window, String(Math.round(x0 + (to[0] - x0) * step)), String(Math.round(y0 + (to[1] - y0) * step)));
    await sleep(150);
  }
  await xdotool(display, "mouseup", "1");
};

// A drop zone over the page that notes each drop and takes it from the window, noting which files it lent.
const dropZone = `
  const zone = document.createElement("div");
  zone.style.cssText = "position:fixed;left:600px;top:400px;width:300px;height:200px;z-index:10000;background:#cde";
  zone.textContent = "drop here";
  document.body.append(zone);
  window.__drops = [];
  window.__chosen = [];
  for (const type of ["dragenter", "dragover"]) zone.addEventListener(type, (e) => e.preventDefault());
  zone.addEventListener("drop", (e) => {
    e.preventDefault();
    window.__drops.push([...e.dataTransfer.types]);
    __MORVEL__.invoke("plugin:dialog|take_drop", { x: e.clientX, y: e.clientY }).then((paths) => window.__chosen.push(...paths));
  });`;

/** A file manager's window offering `file`, at the top right of the display. */
const dragSource = async (file: string) => {
  const source = spawn(path.join(ROOT, "build/tests/host/morvel-drag-source"), [file, "1300", "100"], {
    env: display.env,
    stdio: ["ignore", "pipe", "inherit"],
  });
  let said = "";
  source.stdout!.on("data", (chunk: Buffer) => (said += chunk.toString()));
  await until(async () => said.includes("ready"), 30_000);
  return { said: () => said, stop: () => source.kill() };
};

/**
 * Takes the file from the drag source over the import dialog's drop zone, at `zone`
 * (window coordinates), and leaves the button held once the zone shows the drag.
 */
const dragOverZone = async (page: DrivenPage, window: string, zone: readonly [number, number]) => {
  const over = () => page.run<boolean>(`return document.querySelector('[data-testid="import-drop-zone"]').className.includes("border-primary ");`);
  // A drag the display loses on a busy machine is made again.
  await until(async () => {
    await xdotool(display, "mousemove", "1380", "180");
    await sleep(200);
    await xdotool(display, "mousedown", "1");
    for (const step of [0.05, 0.2, 0.5, 0.8, 0.95, 1]) {
      const [x0, y0] = [zone[0] + 700, zone[1] - 300];
      await xdotool(display, "mousemove", "--window", window, String(Math.round(x0 + (zone[0] - x0) * step)), String(Math.round(y0 + (zone[1] - y0) * step)));
      await sleep(150);
    }
    if (await until(over, 10_000).catch(() => false)) return true;
    await xdotool(display, "key", "Escape");
    await xdotool(display, "mouseup", "1");
    return false;
  }, 120_000);
};

/** Opens the import dialog on the empty library (the tests before import nothing); the centre of its drop zone. */
const openImportDialog = (page: DrivenPage) =>
  page.run<[number, number]>(`
    window.__alerts = [];
    window.alert = (message) => window.__alerts.push(String(message));
    d.click(await d.find(() => d.byText("button", "Import File"), 60000));
    const zone = await d.find(() => document.querySelector('[data-testid="import-drop-zone"]'));
    // Once the dialog has finished opening, the zone stays put.
    let box = "", last = "";
    await d.find(() => ((last = box), (box = JSON.stringify(zone.getBoundingClientRect())), box === last));
    const { x, y, width, height } = zone.getBoundingClientRect();
    return [Math.round(x + width / 2), Math.round(y + height / 2)];`);

const readFile = (page: DrivenPage, file: string) =>
  page.run<string>(`return await __MORVEL__.invoke("plugin:fs|read_file", { path: ${JSON.stringify(file)} }).then(
    (bytes) => "read " + new TextDecoder().decode(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))),
    (error) => String(error));`);

describe("what the window grants the page", () => {
  test("a file dragged in from another program is readable; one the page's own drag names is not", async () => {
    const picked = path.join(display.home, "picked.txt");
    const secret = path.join(display.home, "secret.txt");
    writeFileSync(picked, "dragged in");
    writeFileSync(secret, "secret words");
    await withPage("drops", [], async (page, window) => {
      await page.run(dropZone);

      // The user's drag from another program.
      const source = await dragSource(picked);
      try {
        // A drag the display loses on a busy machine is made again.
        await until(async () => {
          await xdotool(display, "mousemove", "1380", "180");
          await drag(window, null, [750, 500]);
          return until(() => page.run<number>(`return window.__chosen.length;`), 5_000).catch(() => 0);
        }, 60_000);
      } finally {
        source.stop();
      }
      expect(await page.run(`return window.__chosen;`)).toEqual([picked]);
      expect(await readFile(page, picked)).toBe("read dragged in");

      // A drag begun in the page, whose addresses the page's script set.
      await page.run(`
        const handle = document.createElement("div");
        handle.draggable = true;
        handle.textContent = "drag me";
        handle.style.cssText = "position:fixed;left:100px;top:400px;width:200px;height:100px;z-index:10000;background:#edc";
        handle.addEventListener("dragstart", (e) => {
          e.dataTransfer.setData("text/uri-list", ${JSON.stringify(`file://${secret}`)});
          e.dataTransfer.setData("text/plain", ${JSON.stringify(`file://${secret}`)});
        });
        document.body.append(handle);`);
      await until(async () => {
        await drag(window, [200, 450], [750, 500]);
        return until(() => page.run<number>(`return window.__drops.length;`).then((n) => n >= 2), 5_000).catch(() => false);
      }, 60_000);
      expect(await page.run(`return window.__drops.length;`)).toBe(2);
      expect(await page.run(`return window.__chosen;`)).toEqual([picked]);
      expect(await readFile(page, secret)).toBe(`forbidden path: ${secret}`);
    });
  });

  test("a file dropped on the recipes screen, where no drop zone is, stays unreadable", async () => {
    const dropped = path.join(display.home, "Dropped Anywhere.paprikarecipes");
    writeFileSync(dropped, zipFiles({ "Anywhere.paprikarecipe": paprikaRecipe({ name: "Anywhere" }) }));
    await withPage("drop-anywhere", [], async (page, window) => {
      await page.run(`await d.find(() => d.byText("h2", "No recipes yet") || d.byText("h1", "All Recipes"), 60000);`);
      const source = await dragSource(dropped);
      try {
        // A drag the display loses on a busy machine is made again.
        await until(async () => {
          await xdotool(display, "mousemove", "1380", "180");
          await drag(window, null, [600, 450]);
          return until(async () => source.said().includes("drag-end"), 10_000).catch(() => false);
        }, 60_000);
      } finally {
        source.stop();
      }
      // The window took the drop (the drag did not fail), and the page stayed where it was.
      expect(source.said()).not.toContain("drag-failed");
      expect(await page.run<boolean>(`return Boolean(document.querySelector('[data-slot="page-layout"]'));`)).toBe(true);
      expect(await readFile(page, dropped)).toBe(`forbidden path: ${dropped}`);
    });
  });

  test("a file dragged over the window and taken back with Escape is never readable", async () => {
    const archive = path.join(display.home, "Taken Back.paprikarecipes");
    writeFileSync(archive, zipFiles({ "Taken.paprikarecipe": paprikaRecipe({ name: "Taken" }) }));
    await withPage("cancelled-drag", [], async (page, window) => {
      const zone = await openImportDialog(page);
      const source = await dragSource(archive);
      try {
        // Over the zone the page has seen the drag, and the window its file.
        await dragOverZone(page, window, zone);
        await xdotool(display, "key", "Escape");
        await xdotool(display, "mouseup", "1");
        await until(async () => source.said().includes("drag-end"), 30_000);
      } finally {
        source.stop();
      }
      await page.run(`await d.find(() => !document.querySelector('[data-testid="import-drop-zone"]').className.includes("border-primary "));`);
      expect(await readFile(page, archive)).toBe(`forbidden path: ${archive}`);
      expect(await page.run(`return document.querySelector('[data-testid="import-drop-zone"]').textContent;`)).toContain("Drop your file here or click to browse");
    });
  });

  test("a file held over the import drop zone for 6 s before it is let go imports", async () => {
    const archive = path.join(display.home, "Slow Bread.paprikarecipes");
    writeFileSync(archive, zipFiles({ "Slow Bread.paprikarecipe": paprikaRecipe({ name: "Slow Bread", ingredients: "2 cups flour" }) }));
    await withPage("slow-drop", [], async (page, window) => {
      const zone = await openImportDialog(page);
      const source = await dragSource(archive);
      try {
        await dragOverZone(page, window, zone);
        // The cook hesitates over the zone before letting go.
        await sleep(6_000);
        await xdotool(display, "mousemove", "--window", window, String(zone[0] + 3), String(zone[1] + 2));
        await xdotool(display, "mouseup", "1");
        const chosen = await page.run<string>(`return (await d.find(() => d.byText("p", "Slow Bread.paprikarecipes")?.textContent
          || window.__alerts[0], 60000));`);
        expect(chosen).toBe("Slow Bread.paprikarecipes");
      } finally {
        source.stop();
      }
      const done = await page.run<string>(`
        d.click(d.byText("button", "Import"));
        return (await d.find(() => d.byText("p", "Import Complete!")?.parentElement, 60000)).textContent;`);
      expect(done).toContain("Successfully imported 1 recipes");
      await shot(display, window, "window-slow-drop-imported.png");
    });
  });

  test("the camera goes to the page's own frame, not to a frame of another origin inside it", async () => {
    await withPage("camera", ["--mock-camera"], async (page) => {
      const asked = await page.run<Record<string, string>>(`
        const ask = (constraints) => navigator.mediaDevices.getUserMedia(constraints).then(
          (stream) => { stream.getTracks().forEach((track) => track.stop()); return "granted"; },
          (error) => error.name);
        const inFrame = (sandbox) => new Promise((resolve) => {
          const frame = document.createElement("iframe");
          if (sandbox) frame.sandbox = sandbox;
          frame.allow = "camera *";
          frame.srcdoc = "<script>navigator.mediaDevices.getUserMedia({ video: true }).then(" +
            "(s) => { s.getTracks().forEach((t) => t.stop()); parent.postMessage('granted', '*'); }," +
            "(e) => parent.postMessage(e.name, '*'));<\\/script>";
          addEventListener("message", function heard(e) {
            if (e.source !== frame.contentWindow) return;
            removeEventListener("message", heard);
            frame.remove();
            resolve(e.data);
          });
          document.body.append(frame);
        });
        return {
          page: await ask({ video: true }),
          otherOrigin: await inFrame("allow-scripts"),
          sound: await ask({ audio: true }),
          pageAgain: await ask({ video: true }),
        };`);
      expect(asked).toEqual({ page: "granted", otherOrigin: "NotAllowedError", sound: "NotAllowedError", pageAgain: "granted" });
    });
  });

  test.each([
    ["morvel://import?url=javascript%3Aalert(1)", "#/import?url=javascript:alert(1)", "Only web pages (http or https) can be imported, not javascript:alert(1)", "refused"],
    ["morvel://import?url=", "#/import?url=", "Nothing to import: the link names no web page.", "empty"],
  ])("an import link naming no web page (%s) is refused before the question, with a message", async (link, route, message, name) => {
    await withPage(`import-link-${name}`, [], async (page, window) => {
      await page.run(`window.__links = []; window.__routes = [location.hash];
        setInterval(() => { if (window.__routes.at(-1) !== location.hash) window.__routes.push(location.hash); }, 20);
        await __MORVEL__.listen("deep-link://new-url", (m) => window.__links.push(m.payload));`);
      const second = spawn(PROGRAM, [link], { env: bus.display.env, stdio: "ignore" });
      expect(await new Promise((resolve) => second.once("exit", resolve))).toBe(0);
      const shown = await page.run<{ route: string; heading: string; text: string; asked: boolean }>(`
        // The window may have opened on the route the last test left (kept for 4 hours), and still shows
        // that screen for a moment after the link's route is in the address: the link's message is awaited.
        const shownFor = (heading) => heading?.parentElement.textContent.includes(${JSON.stringify(message)}) && heading;
        const heading = await d.find(() => decodeURIComponent(location.hash) === ${JSON.stringify(route)} && shownFor(d.byText("h1", "Import Failed"))).catch((error) => {
          throw new Error(error.message + " at " + location.href + ": " + JSON.stringify([window.__links, window.__routes]) + document.body.innerText.slice(0, 300));
        });
        return {
          route: decodeURIComponent(location.hash),
          heading: heading.textContent,
          text: heading.parentElement.textContent,
          asked: Boolean(document.querySelector("#import-question")),
        };`);
      expect(shown).toMatchObject({ route, heading: "Import Failed", asked: false });
      expect(shown.text).toContain(message);
      await shot(display, window, `window-import-link-${name}.png`, { pointer: [[600, 400], [610, 410], [620, 420]] });
    });
  });
});
