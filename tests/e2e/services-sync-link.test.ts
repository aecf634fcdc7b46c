// A sync link of the desktop window (morvel://sync#mnemonic=…) given to a second
// start reaches the running window and asks there whether to sync, the same
// question a sync link in the page address asks. The page's confirmation box is
// answered "no" by the test, so nothing is replaced.
import { spawn } from "node:child_process";
import path from "node:path";
import { generateMnemonic } from "@scure/bip39";
import { wordlist } from "@scure/bip39/wordlists/english.js";
import { expect, test } from "vitest";
import { syncLinkQuestion } from "../../web/app/DeepLinkHandler";
import {
  PROBE, PROGRAM, geometry, launch, pagePrelude, run, scriptFile, startDisplay, startSessionBus, until, xdotool, type Display,
} from "./host/harness";
import { screenshotFile } from "./screenshots";
import { displayWithBus } from "./host/suiteDisplay";

let display: Display;
let onBus: Display;
displayWithBus({}, (made) => ({ display, onBus } = made));

const secondStart = (link: string) =>
  new Promise<number | null>((resolve) => spawn(PROGRAM, [link], { env: onBus.env, stdio: "ignore" }).once("exit", resolve));

test("a second start with morvel://sync#mnemonic=… asks the sync question in the running window", async () => {
  const words = generateMnemonic(wordlist, 256);
  const link = `morvel://sync#mnemonic=${Buffer.from(words).toString("base64")}`;
  const script = scriptFile(
    display,
    `${pagePrelude}
     window.confirm = (question) => {
       emit("probe://confirm", { question, address: location.href });
       return false;
     };
     __MORVEL__.listen("deep-link://new-url", (e) => emit("probe://link", e.payload ?? e));
     find(() => document.querySelector('[data-slot="sidebar-menu"]')).then(() => emit("probe://ready", null), (error) => emit("probe://failed", String(error)));`,
  );
  const running = launch(onBus, PROBE, ["--script", script], { dbus: false });
  try {
    await running.waitForEvent("probe://ready").catch((error) => {
      throw new Error(`the page did not start: ${JSON.stringify(running.events)}\n${running.stderr().slice(-2000)}`, { cause: error });
    });
    // The page may not listen yet when the app has just painted: hand the link over again until it asks.
    await until(async () => {
      expect(await secondStart(link)).toBe(0);
      return until(async () => running.events.find((e) => e.name === "probe://confirm"), 5000).catch(() => undefined);
    }, 60_000);
    const asked = running.events.filter((e) => e.name === "probe://confirm").map((e) => e.payload as { question: string; address: string });
    expect(asked[0]!.question).toBe(syncLinkQuestion);
    // The words left the address before the question was asked.
    expect(asked[0]!.address).not.toContain("mnemonic");
    // Asked once: links reach the page in order, so once a later start's link is there, a
    // second question for this one would have been asked.
    const marker = "morvel://recipe/later";
    expect(await secondStart(marker)).toBe(0);
    await until(async () => running.events.some((e) => e.name === "probe://link" && JSON.stringify(e.payload) === JSON.stringify([marker])), 60_000);
    expect(running.events.filter((e) => e.name === "probe://confirm")).toHaveLength(1);
  } finally {
    await running.stop();
  }
}, 180_000);

/** The ids of the shown windows whose title matches `name`. */
const windowsNamed = async (display: Display, name: string) =>
  (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", name])).trim().split("\n").filter(Boolean);

/** The share of an image's pixels that are the colour `hex`. */
const shareOfColour = async (display: Display, file: string, hex: string) => {
  const histogram = await run(display.env, "convert", [file, "-format", "%c", "histogram:info:-"]);
  let total = 0;
  let match = 0;
  for (const line of histogram.split("\n")) {
    const found = /^\s*(\d+):.*(#[0-9A-F]{6})/i.exec(line);
    if (!found) continue;
    total += Number(found[1]);
    if (found[2]!.toLowerCase() === hex) match += Number(found[1]);
  }
  return total === 0 ? 0 : match / total;
};

test("a sync link that starts the program asks in a box titled Morvel, once the page has drawn", async () => {
  const words = generateMnemonic(wordlist, 256);
  const link = `morvel://sync#mnemonic=${Buffer.from(words).toString("base64")}`;
  const own = await startDisplay({ windowManager: true });
  // The page's own box is kept; what the page had drawn when it asked is told once it is answered.
  const script = scriptFile(
    own,
    `${pagePrelude}
     const ask = window.confirm.bind(window);
     window.confirm = (question) => {
       const painted = performance.getEntriesByType("paint").map((entry) => entry.name);
       const answer = ask(question);
       emit("probe://asked", { question, painted, answer });
       return answer;
     };`,
  );
  const running = launch(own, PROBE, ["--script", script, link]);
  try {
    // The window and, over it, the question: two windows of the program's name, none named after the page's address.
    const [main, box] = await until(async () => {
      const named = await windowsNamed(own, "^Morvel$");
      if (named.length < 2) return undefined;
      const sized = await Promise.all(named.map(async (id) => ({ id, size: await geometry(own, id) })));
      sized.sort((a, b) => b.size.width * b.size.height - a.size.width * a.size.height);
      return [sized[0]!, sized.at(-1)!] as const;
    }, 120_000);
    expect(await windowsNamed(own, "JavaScript")).toEqual([]);
    expect((await xdotool(own, "getwindowname", box.id)).trim()).toBe("Morvel");
    expect(box.size.width).toBeLessThan(main.size.width);

    // What the window shows behind the question: moving the box away and back makes the window
    // draw itself again, with the page as the page last drew it (it cannot draw while it asks).
    // Once the page has drawn, the window's left part is in the page's own colours: its
    // background, the loading screen's or the sidebar's; before, it is the window's own grey.
    // (Under Xvfb the window takes a page's later frames only after input, which the question
    // holds back, so which of the three it is depends on the moment the window last drew.)
    const edge = path.join(own.home, "behind-the-question.png");
    await until(async () => {
      await xdotool(own, "windowmove", box.id, "20", "20");
      await xdotool(own, "windowmove", box.id, String(main.size.x + 500), String(main.size.y + 400));
      await run(own.env, "import", ["-window", main.id, "-crop", "200x300+10+250", edge]);
      let share = 0;
      for (const colour of ["#faf7f2", "#f2eee5", "#f5f0e8"]) share += await shareOfColour(own, edge, colour);
      return share > 0.5;
    }, 60_000);
    const picture = screenshotFile("window-sync-question.png");
    if (picture) await run(own.env, "import", ["-window", "root", picture]);

    // Declined with Escape: the box closes, and the page had drawn before it asked.
    await xdotool(own, "windowactivate", "--sync", box.id);
    await xdotool(own, "key", "Escape");
    const asked = (await running.waitForEvent("probe://asked")) as { question: string; painted: string[]; answer: boolean };
    expect(asked).toEqual({ question: syncLinkQuestion, painted: expect.arrayContaining(["first-contentful-paint"]), answer: false });
    await until(async () => (await windowsNamed(own, "^Morvel$")).length === 1, 30_000);
  } finally {
    await running.stop();
    await own.stop();
  }
}, 240_000);

/** The number of colours in an image. */
const coloursIn = async (display: Display, file: string) =>
  Number((await run(display.env, "convert", [file, "-format", "%k", "info:-"])).trim());

test("a sync link sent to a running window asks over the screen the cook is on, which stays on Cancel", async () => {
  const words = generateMnemonic(wordlist, 256);
  const link = `morvel://sync#mnemonic=${Buffer.from(words).toString("base64")}`;
  const own = await startDisplay({ windowManager: true });
  const ownBus = await startSessionBus(own);
  // Settings shown, the page says where its "Sync Devices" card is; once a question is
  // answered, it says where it is once what the answer led to has run.
  const script = scriptFile(
    own,
    `${pagePrelude}
     const ask = window.confirm.bind(window);
     window.confirm = (question) => {
       const answer = ask(question);
       setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => emit("probe://answered", {
         question, answer, route: location.hash, settings: Boolean(byText("h2", "Sync Devices")),
       }))));
       return answer;
     };
     find(() => document.querySelector('[data-slot="sidebar-menu"]'), 60000).then(async () => {
       location.hash = "#/settings";
       const title = await find(() => byText("h2", "Sync Devices"), 60000);
       const { x, y, width, height } = title.parentElement.getBoundingClientRect();
       emit("probe://settings", { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(Math.min(height, 200)) });
     }, (error) => emit("probe://failed", String(error)));`,
  );
  const running = launch(ownBus.display, PROBE, ["--script", script], { dbus: false });
  try {
    const card = (await running.waitForEvent("probe://settings", 120_000)) as { x: number; y: number; width: number; height: number };
    const main = (await windowsNamed(own, "^Morvel$"))[0]!;
    // The window draws the page's latest frame once there is input.
    await xdotool(own, "mousemove", "--window", main, "600", "700");
    const box = await until(async () => {
      const start = spawn(PROGRAM, [link], { env: ownBus.display.env, stdio: "ignore" });
      await new Promise((resolve) => start.once("exit", resolve));
      return until(async () => (await windowsNamed(own, "^Morvel$")).find((id) => id !== main), 5_000).catch(() => undefined);
    }, 60_000);

    // Behind the question, the Settings screen as it was: its card's text, not a blank page.
    const behind = path.join(own.home, "behind-the-question.png");
    await xdotool(own, "windowmove", box, "900", "650");
    await until(async () => {
      await run(own.env, "import", ["-window", main, "-crop", `${card.width}x${card.height}+${card.x}+${card.y}`, behind]);
      return (await coloursIn(own, behind)) > 20;
    }, 30_000);
    const over = screenshotFile("window-sync-question-over-settings.png");
    if (over) await run(own.env, "import", ["-window", "root", over]);

    await xdotool(own, "windowactivate", "--sync", box);
    await xdotool(own, "key", "Escape");
    expect(await running.waitForEvent("probe://answered")).toEqual({ question: syncLinkQuestion, answer: false, route: "#/settings", settings: true });
  } finally {
    await running.stop();
    await ownBus.stop();
    await own.stop();
  }
}, 240_000);
