/**
 * Two windows of one owner, each the program with a home and display of its
 * own, paired by typed words through the test relay on 127.0.0.1, with the
 * same recipe's ingredient editor open on both. Lines are typed with the
 * real keys; each editor is left with Escape, which saves it. What one
 * window saved reaches the other while its editor is open, and that
 * editor's save keeps it: (a) A adds a line, B edits another one; (b) A
 * changes line 1 and adds a line, B changes line 3. Screenshots of both
 * windows after (b) go to MORVEL_SCREENSHOTS when that is set.
 */
import { writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";
import { findWindow, launch, shot, startDisplay, xdotool, type Display, type Running } from "./host/harness";
import { startPageDriver, type DrivenPage, type PageDriver } from "./host/pageDriver";
import { buildProbeWithPage } from "./host/pageProbe";

let relay: TestRelay;
let driver: PageDriver;
let probe = "";
const displays: Display[] = [];
const programs: Running[] = [];

beforeAll(async () => {
  [relay, driver] = await Promise.all([startTestRelay(), startPageDriver()]);
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "kitchen-app"), "kitchen-app", true);
}, 900_000);

afterAll(async () => {
  for (const program of programs) await program.stop();
  for (const display of displays) await display.stop();
  await driver?.stop();
  await relay?.stop();
});

interface Device {
  readonly name: string;
  readonly display: Display;
  window: string;
  page: DrivenPage;
}

/** A window of its own (display, home and so storage) whose relay is the test relay. */
const openWindow = async (name: string): Promise<Device> => {
  const display = await startDisplay({ windowManager: true });
  displays.push(display);
  const scriptPath = path.join(display.home, `${name}.js`);
  writeFileSync(scriptPath, driver.script(name, { localStorage: { "morvel-relay-url": relay.url } }));
  programs.push(launch(display, probe, ["--script", scriptPath]));
  const page = await driver.page(name);
  await page.run(`await d.find(() => document.querySelector('[data-slot="recipes-page"]'), 60000);`);
  return { name, display, window: await findWindow(display), page };
};

const goTo = (page: DrivenPage, route: string, ready: string) =>
  page.run(`location.hash = ${JSON.stringify(`#${route}`)};
    await d.find(() => document.querySelector(${JSON.stringify(ready)}), 30000);`);

/** B takes A's owner by its typed words, as a cook pairs a second device; B's page reloads. */
const pair = async (a: Device, b: Device) => {
  await goTo(a.page, "/settings", '[data-slot="settings-page"]');
  const words = await a.page.run<string>(`
    d.click(await d.find(() => d.byText("button", "Show Mnemonic")));
    const field = await d.find(() => document.querySelector('[aria-label="Mnemonic"]'));
    return await d.find(() => field.value.split(" ").length === 24 && field.value);`);
  await goTo(b.page, "/settings", '[data-slot="settings-page"]');
  const before = b.page.load;
  await b.page.run(`
    d.click(await d.find(() => d.byText("button", "Enter Mnemonic Manually")));
    d.type(await d.find(() => document.querySelector('[aria-label="Mnemonic phrase"]')), ${JSON.stringify(words)});
    d.click(await d.find(() => { const b = d.byText("button", "Sync with this Mnemonic"); return b && !b.disabled && b; }));
    const sync = await d.find(() => d.byText('[role="alertdialog"] button', "Sync Now"));
    // Answered before the click's reload can cut the answer off.
    setTimeout(() => d.click(sync), 100);`);
  b.page = await driver.page(b.name, before);
  await b.page.run(`await d.find(() => window.harness && document.querySelector('[data-slot="recipes-page"], [data-slot="settings-page"]'), 60000);`);
};

/** The recipe's lines as stored on the device now. */
const storedLines = (device: Device, id: string) => device.page.run<string[] | null>(`return await harness.storedLines(${JSON.stringify(id)});`);
/** The recipe's lines on the device once they hold every line of `has` (synced there). */
const untilStored = (device: Device, id: string, has: ReadonlyArray<string>) =>
  device.page.run<string[]>(`const has = ${JSON.stringify(has)};
    const until = Date.now() + 120000;
    for (;;) {
      const lines = await harness.storedLines(${JSON.stringify(id)});
      if (lines && has.every((line) => lines.includes(line))) return lines;
      if (Date.now() > until) throw new Error("not synced: " + JSON.stringify(lines));
      await d.pause(100);
    }`);

/** Opens the recipe's sheet and its ingredient editor; gives the editor's lines. */
const openEditor = (device: Device, id: string) =>
  device.page.run<string[]>(`
    // The sheet of a recipe opened before closes first, so its list is not taken for this one's.
    location.hash = "#/recipes";
    await d.find(() => !document.querySelector('[data-slot="sheet-content"]'), 30000);
    location.hash = "#/recipes?recipeId=${id}";
    const list = await d.find(() => document.querySelector('[data-slot="sheet-content"] [role="button"] ul')?.closest('[role="button"]'), 60000);
    d.click(list);
    const editor = await d.find(() => document.querySelector(".ingredients-editor .ProseMirror"), 30000);
    await d.find(() => document.activeElement === editor, 30000);
    return [...editor.querySelectorAll("p")].map((p) => p.textContent);`);

const editorLines = (device: Device) =>
  device.page.run<string[]>(`return [...document.querySelectorAll(".ingredients-editor p")].map((p) => p.textContent);`);

/**
 * Types `text` with the real keys at the end of line `index` (from 0) of the open editor,
 * after Enter when `newLine`; gives the editor's lines once the keys have arrived.
 */
const typeAtEndOf = async (device: Device, index: number, text: string, newLine = false) => {
  const before = await editorLines(device);
  await device.page.run(`
    const element = document.querySelector(".ingredients-editor .ProseMirror");
    const editor = element.editor;
    let at = 0;
    editor.state.doc.forEach((node, offset, i) => { if (i === ${index}) at = offset + node.nodeSize - 1; });
    editor.commands.focus(at);`);
  await xdotool(device.display, "windowactivate", "--sync", device.window);
  if (newLine) await xdotool(device.display, "key", "Return");
  await xdotool(device.display, "type", "--delay", "40", text);
  const expected = newLine
    ? [...before.slice(0, index + 1), text, ...before.slice(index + 1)]
    : before.map((line, i) => (i === index ? line + text : line));
  return device.page.run<string[]>(`const expected = ${JSON.stringify(expected)};
    return await d.find(() => {
      const lines = [...document.querySelectorAll(".ingredients-editor p")].map((p) => p.textContent);
      return JSON.stringify(lines) === JSON.stringify(expected) && lines;
    }, 60000);`);
};

/** The list shown in the sheet at rest, once it is `expected` (or as it is after 60 s, to show what differs). */
const shownList = (device: Device, expected: ReadonlyArray<string>) =>
  device.page.run<string[]>(`const expected = ${JSON.stringify(expected)};
    await d.find(() => !document.querySelector(".ingredients-editor"), 30000);
    const lines = () => [...(document.querySelector('[data-slot="sheet-content"] [role="button"] ul')?.querySelectorAll("li") ?? [])]
      .map((li) => li.textContent.replace(/^•/, ""));
    return await d.find(() => JSON.stringify(lines()) === JSON.stringify(expected) && lines(), 60000).catch(() => lines());`);

/** Leaves the editor with Escape, which saves it; gives the list then shown in the sheet. */
const leaveEditor = async (device: Device, expected: ReadonlyArray<string>) => {
  await xdotool(device.display, "windowactivate", "--sync", device.window);
  await xdotool(device.display, "key", "Escape");
  return shownList(device, expected);
};

/** The list shown in the sheet once it holds `has` (what the other window saved has arrived with it). */
const shownOnceArrived = (device: Device, has: string) =>
  device.page.run<string[]>(`
    const lines = () => [...(document.querySelector('[data-slot="sheet-content"] [role="button"] ul')?.querySelectorAll("li") ?? [])]
      .map((li) => li.textContent.replace(/^•/, ""));
    return await d.find(() => lines().includes(${JSON.stringify(has)}) && lines(), 120000);`);

const five = ["1 onion", "2 carrots", "3 celery sticks", "4 tomatoes", "5 cloves garlic"];

describe("one recipe's ingredient editor open in two paired windows", () => {
  let a: Device;
  let b: Device;

  /** A recipe made on A with the five lines, once B has it too. */
  const recipeOnBoth = async (title: string) => {
    const id = await a.page.run<string>(
      `return await harness.createRecipe({ title: ${JSON.stringify(title)}, method: "", lines: ${JSON.stringify(five)}, placed: true });`,
    );
    expect(await untilStored(b, id, five)).toEqual(five);
    return id;
  };

  test("the two windows are paired through the relay", async () => {
    [a, b] = await Promise.all([openWindow("a"), openWindow("b")]);
    await pair(a, b);
    const id = await recipeOnBoth("Paired soup");
    expect(await storedLines(a, id)).toEqual(five);
  }, 600_000);

  test("(a) A adds a line; B, whose editor was open meanwhile, edits another: A's line is kept on both", async () => {
    const id = await recipeOnBoth("Vegetable stock");
    expect(await openEditor(a, id)).toEqual(five);
    expect(await openEditor(b, id)).toEqual(five);

    await typeAtEndOf(a, 4, "olive oil A3", true);
    expect(await leaveEditor(a, [...five, "olive oil A3"])).toEqual([...five, "olive oil A3"]);
    await untilStored(b, id, ["olive oil A3"]);
    // B's open editor keeps what its cook sees.
    expect(await editorLines(b)).toEqual(five);

    await typeAtEndOf(b, 1, ", sliced");
    const expected = [five[0]!, "2 carrots, sliced", ...five.slice(2), "olive oil A3"];
    expect(await leaveEditor(b, expected)).toEqual(expected);
    expect(await shownOnceArrived(a, "2 carrots, sliced")).toEqual(expected);
    expect([await storedLines(a, id), await storedLines(b, id)]).toEqual([expected, expected]);
  }, 600_000);

  test("(b) A changes line 1 and adds a line, B changes line 3: every change is kept on both", async () => {
    const id = await recipeOnBoth("Ragù");
    expect(await openEditor(a, id)).toEqual(five);
    expect(await openEditor(b, id)).toEqual(five);

    await typeAtEndOf(a, 0, ", chopped");
    await typeAtEndOf(a, 4, "2 tbsp olive oil", true);
    const fromA = ["1 onion, chopped", ...five.slice(1), "2 tbsp olive oil"];
    expect(await leaveEditor(a, fromA)).toEqual(fromA);
    await untilStored(b, id, ["1 onion, chopped", "2 tbsp olive oil"]);
    expect(await editorLines(b)).toEqual(five);

    await typeAtEndOf(b, 2, " from the heart");
    const expected = ["1 onion, chopped", five[1]!, "3 celery sticks from the heart", ...five.slice(3), "2 tbsp olive oil"];
    expect(await leaveEditor(b, expected)).toEqual(expected);
    expect(await shownOnceArrived(a, "3 celery sticks from the heart")).toEqual(expected);
    expect([await storedLines(a, id), await storedLines(b, id)]).toEqual([expected, expected]);

    for (const device of [a, b]) {
      await device.page.run(`document.querySelector('[data-slot="sheet-content"] [role="button"] ul').scrollIntoView({ block: "center" });`);
      await shot(device.display, device.window, `recipe-lines-devices-${device.name}.png`, { before: 500, pointer: [[1100, 700], [1150, 750]], settle: 1000 });
    }
  }, 600_000);
});
