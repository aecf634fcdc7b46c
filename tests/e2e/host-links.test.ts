// Web links the user clicks open in the system's browser; the window stays on the page,
// and a page script cannot open the browser by itself.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, findWindow, geometry, launch, scriptFile, sleep, startDisplay, until, xdotool, type Display } from "./host/harness";

let display: Display;
let opened: string;

beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
  // A stand-in browser that writes down what it was asked to open.
  opened = path.join(display.home, "opened.txt");
  const browser = path.join(display.home, "fake-browser");
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(browser, 0o755);
  const apps = path.join(display.env.XDG_DATA_HOME!, "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    path.join(apps, "fake-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  mkdirSync(display.env.XDG_CONFIG_HOME!, { recursive: true });
  writeFileSync(
    path.join(display.env.XDG_CONFIG_HOME!, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\nx-scheme-handler/https=fake-browser.desktop\n",
  );
});
afterAll(async () => {
  await display?.stop();
});

const page = `
document.body.insertAdjacentHTML("beforeend",
  '<a id="same" href="https://example.org/recipe" style="position:fixed;left:100px;top:100px;width:300px;height:60px;display:block;z-index:10000;background:#eee">same</a>' +
  '<a id="blank" target="_blank" href="https://example.org/other" style="position:fixed;left:100px;top:200px;width:300px;height:60px;display:block;z-index:10000;background:#ddd">blank</a>');
// Later than the web view carries the gesture of the test's own script run.
setTimeout(() => {
  window.open("https://example.org/popup");
  location.href = "https://example.org/scripted";
}, 1500);
setTimeout(() => __MORVEL__.invoke("plugin:event|emit", { event: "probe://links", payload: location.href }), 1800);`;

test("a clicked web link opens in the system browser, script navigation does nothing", async () => {
  const program = launch(display, PROBE, ["--script", scriptFile(display, page)]);
  try {
    // Still the application's page; its route lives in the fragment.
    expect(await program.waitForEvent("probe://links")).toMatch(/^morvel-app:\/\/localhost\/index\.html(#.*)?$/);
    const id = await findWindow(display);
    const g = await geometry(display, id);
    const frame = (g.width - 1200) / 2;
    for (const top of [100, 200]) {
      await xdotool(display, "mousemove", String(g.x + frame + 200), String(g.y + frame + top + 30));
      await xdotool(display, "click", "1");
      await sleep(300);
    }
    const lines = await until(async () => {
      if (!existsSync(opened)) return undefined;
      const l = readFileSync(opened, "utf8").trim().split("\n");
      return l.length >= 2 ? l : undefined;
    }, 60_000);
    expect(lines.sort()).toEqual(["https://example.org/other", "https://example.org/recipe"]);
    const title = await xdotool(display, "getwindowname", id);
    expect(title.trim()).toBe("Morvel");
  } finally {
    await program.stop();
  }
});

test("an empty window the page opens shows what the page writes, has no bridge, and closes", async () => {
  const script = `(() => {
    const win = window.open("", "_blank");
    if (!win) return __MORVEL__.invoke("plugin:event|emit", { event: "probe://blank", payload: "blocked" });
    win.document.write("<title>Printable recipe</title><h1>Soup</h1>");
    win.document.close();
    setTimeout(() => {
      const bridge = typeof win.__MORVEL__;
      // Closed once the test has found it and moves the pointer over it.
      win.document.addEventListener("mousemove", () => {
        win.close();
        __MORVEL__.invoke("plugin:event|emit", { event: "probe://closed" });
      }, { once: true });
      __MORVEL__.invoke("plugin:event|emit", { event: "probe://blank", payload: bridge });
    }, 500);
  })();`;
  // The web view takes a window shown under the pointer for a move into it, so on a busy
  // machine, where the window shows only after the page listens, it closed before the test
  // found it. The pointer waits in the screen's far corner, where no window shows.
  const [width, height] = (await xdotool(display, "getdisplaygeometry")).trim().split(" ").map(Number);
  await xdotool(display, "mousemove", String(width! - 1), String(height! - 1));
  const program = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  try {
    expect(await program.waitForEvent("probe://blank")).toBe("undefined");
    const id = await findWindow(display, "^Printable recipe$");
    expect(id).toBeTruthy();
    // A move the display loses on a busy machine is made again.
    await until(async () => {
      for (const at of ["40", "60"]) await xdotool(display, "mousemove", "--window", id, at, at).catch(() => undefined);
      return program.events.some((e) => e.name === "probe://closed");
    }, 60_000);
    await until(async () => (await xdotool(display, "search", "--onlyvisible", "--name", "^Printable recipe$")).trim() === "", 30_000);
    expect((await xdotool(display, "search", "--onlyvisible", "--name", "^Morvel$")).trim()).not.toBe("");
  } finally {
    await program.stop();
  }
});
