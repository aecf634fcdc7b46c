/**
 * Everything that ends in a reload, in the real desktop window under Xvfb
 * (where a script navigation to "/" is dropped): pairing two windows by
 * typed words through the test relay on 127.0.0.1, then recipes flowing
 * both ways; "Start Fresh"; a sync link given to a second start, confirmed;
 * "Go Home" from a screen
 * that fails. Each ends in a page that really loaded again. Then the
 * window at 800x600 with a filled library still offers a way to add a
 * recipe (screenshot in the temporary folder).
 */
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";
import { PROGRAM, findWindow, launch, shot, startDisplay, startSessionBus, until, xdotool, type Display, type Running, type SessionBus } from "./host/harness";
import { startPageDriver, type DrivenPage, type PageDriver } from "./host/pageDriver";
import { buildProbeWithPage } from "./host/pageProbe";

let relay: TestRelay;
let driver: PageDriver;
let probe = "";
const displays: Display[] = [];
const programs: Running[] = [];
const buses: SessionBus[] = [];

beforeAll(async () => {
  [relay, driver] = await Promise.all([startTestRelay(), startPageDriver()]);
  // The build's own relay is the test relay, so every load of the page is on it from the start.
  process.env["VITE_MORVEL_RELAY_URL"] = relay.url;
  try {
    probe = await buildProbeWithPage(path.join(import.meta.dirname, "kitchen-app"), "kitchen-app", true);
  } finally {
    delete process.env["VITE_MORVEL_RELAY_URL"];
  }
}, 900_000);

afterAll(async () => {
  for (const program of programs) await program.stop();
  for (const bus of buses) await bus.stop();
  for (const display of displays) await display.stop();
  await driver?.stop();
  await relay?.stop();
});

/**
 * A window of its own: its own display, home (so storage) and session bus, on
 * which a second start of the program finds it.
 */
const openWindow = async (name: string) => {
  const display = await startDisplay();
  displays.push(display);
  const bus = await startSessionBus(display);
  buses.push(bus);
  const onBus = bus.display;
  const scriptPath = path.join(display.home, `${name}.js`);
  writeFileSync(scriptPath, driver.script(name));
  const program = launch(onBus, probe, ["--script", scriptPath], { dbus: false });
  programs.push(program);
  const page = await driver.page(name);
  await page.run(`await d.find(() => document.querySelector('[data-slot="recipes-page"]'), 60000);`);
  windows.set(name, onBus);
  return { display: onBus, program, page };
};
const windows = new Map<string, Display>();

/** Starts the program a second time with `link`, as the system does when a link is opened. */
const secondStart = (name: string, link: string) =>
  new Promise<number | null>((resolve) =>
    spawn(PROGRAM, [link], { env: windows.get(name)!.env, stdio: "ignore" }).once("exit", resolve));

const goTo = (page: DrivenPage, route: string, ready: string) =>
  page.run(`location.hash = ${JSON.stringify(`#${route}`)};
    await d.find(() => document.querySelector(${JSON.stringify(ready)}), 30000);`);

const shownMnemonic = async (page: DrivenPage): Promise<string> => {
  await goTo(page, "/settings", '[data-slot="settings-page"]');
  return page.run(`
    d.click(await d.find(() => d.byText("button", "Show Mnemonic")));
    const field = await d.find(() => document.querySelector('[aria-label="Mnemonic"]'));
    return await d.find(() => field.value.split(" ").length === 24 && field.value);`);
};

const waitForTitle = (page: DrivenPage, title: string) =>
  page.run(`await d.find(() => d.byText('[data-slot="recipe-card"] h2, [data-slot="recipe-row"] *', ${JSON.stringify(title)}), 60000); return true;`);

const createRecipe = (page: DrivenPage, title: string) =>
  page.run(`return await harness.createRecipe({ title: ${JSON.stringify(title)}, method: "", lines: [] });`);

/**
 * Notes in the tab's session storage, which outlives the reload, whether the
 * syncing overlay was ever shown.
 */
const watchOverlay = `new MutationObserver(() => {
    if ([...document.querySelectorAll('[role="alert"]')].some((el) => el.textContent.includes("Syncing your data...")))
      sessionStorage.setItem("overlay-seen", "yes");
  }).observe(document.body, { childList: true, subtree: true });`;

describe("reloads in the desktop window", () => {
  let a: DrivenPage;
  let b: DrivenPage;

  test("pairing by typed words reloads with the other window's owner; recipes then flow both ways", async () => {
    const first = await openWindow("a");
    a = first.page;
    await createRecipe(a, "Made on A");
    const words = await shownMnemonic(a);

    const second = await openWindow("b");
    const before = await shownMnemonic(second.page);
    expect(before).not.toBe(words);
    await second.page.run(`${watchOverlay}
      d.click(await d.find(() => d.byText("button", "Enter Mnemonic Manually")));
      d.type(await d.find(() => document.querySelector('[aria-label="Mnemonic phrase"]')), ${JSON.stringify(`  ${words} `)});
      d.click(await d.find(() => { const b = d.byText("button", "Sync with this Mnemonic"); return b && !b.disabled && b; }));
      const sync = await d.find(() => d.byText('[role="alertdialog"] button', "Sync Now"));
      // Answered before the click's reload can cut the answer off.
      setTimeout(() => d.click(sync), 100);`);

    b = await driver.page("b", second.page.load);
    expect(b.href).toMatch(/^morvel-app:\/\/localhost\/index\.html#\//);
    expect(await b.run(`return sessionStorage.getItem("overlay-seen");`)).toBe("yes");
    expect(await shownMnemonic(b)).toBe(words);
    await goTo(b, "/recipes", '[data-slot="recipes-page"]');
    expect(await waitForTitle(b, "Made on A")).toBe(true);

    await createRecipe(b, "Made on B");
    await goTo(a, "/recipes", '[data-slot="recipes-page"]');
    expect(await waitForTitle(a, "Made on B")).toBe(true);
    await createRecipe(a, "Made on A later");
    expect(await waitForTitle(b, "Made on A later")).toBe(true);
  }, 600_000);

  test("Start Fresh reloads with a new owner and no recipes", async () => {
    const words = await shownMnemonic(b);
    await b.run(`
      d.click(await d.find(() => d.byText("button", "Start Fresh")));
      const confirm = await d.find(() => d.byText('[role="alertdialog"] button', "Start Fresh"));
      setTimeout(() => d.click(confirm), 100);`);
    b = await driver.page("b", b.load);
    const fresh = await shownMnemonic(b);
    expect(fresh).not.toBe(words);
    await goTo(b, "/recipes", '[data-slot="recipes-page"]');
    expect(await b.run(`return (await d.find(() => d.byText("h1, h2, h3", "No recipes yet"))).textContent;`)).toBe("No recipes yet");
  }, 300_000);

  test("a sync link given to a second start, confirmed, reloads with the link's owner", async () => {
    const words = await shownMnemonic(a);
    const link = `morvel://sync#mnemonic=${Buffer.from(words).toString("base64")}`;
    // The system's confirmation box, answered yes.
    await b.run(`window.confirm = (question) => {
        sessionStorage.setItem("asked", question);
        return true;
      };`);
    const before = b;
    // A page that has only just drawn may not listen for links yet: hand the link over
    // until it has asked (a page that went away to reload has asked too).
    const asked = () => before.run<string | null>(`return sessionStorage.getItem("asked");`).catch(() => "gone");
    await until(async () => {
      expect(await secondStart("b", link)).toBe(0);
      return until(asked, 5_000).catch(() => undefined);
    }, 120_000);
    b = await driver.page("b", before.load);
    expect(await b.run(`return sessionStorage.getItem("asked");`)).toBe(
      "A sync link was detected. Would you like to sync your data with this device? This will replace your current data.",
    );
    expect(await shownMnemonic(b)).toBe(words);
    await goTo(b, "/recipes", '[data-slot="recipes-page"]');
    expect(await waitForTitle(b, "Made on B")).toBe(true);
  }, 300_000);

  test("Go Home from a failing screen reloads on the recipes, not the failing screen", async () => {
    // The meal plans draw their dates with this; broken, the screen fails to render.
    await a.run(`Date.prototype.toLocaleDateString = () => { throw new Error("broken for the test"); };
      location.hash = "#/mealplans";
      const home = await d.find(() => d.byText("button", "Go Home"));
      setTimeout(() => d.click(home), 100);`);
    const reloaded = await driver.page("a", a.load);
    expect(reloaded.href).toBe("morvel-app://localhost/index.html#/recipes");
    await reloaded.run(`await d.find(() => document.querySelector('[data-slot="recipes-page"]'), 60000);`);
    expect(await reloaded.run(`return [location.hash, !!d.byText("button", "Go Home")];`)).toEqual(["#/recipes", false]);
    a = reloaded;
  }, 300_000);

  test("at 800x600 a filled library has an add control that adds a recipe", async () => {
    for (let i = 1; i <= 12; i++) await createRecipe(a, `Tablet soup ${i}`);
    const display = windows.get("a")!;
    const window = await findWindow(display);
    await xdotool(display, "windowsize", window, "800", "600");
    const add = () =>
      a.run(`const button = document.querySelector('button[aria-label="Add recipe"]');
        if (!button) return null;
        const box = button.getBoundingClientRect();
        return { width: innerWidth, inside: box.right <= innerWidth && box.bottom <= innerHeight && box.width > 0 };`);
    await expect.poll(add, { timeout: 30_000 }).toEqual({ width: 800, inside: true });
    await waitForTitle(a, "Tablet soup 12");
    await shot(display, window, "reloads-shell-800x600.png", { before: 1000, pointer: [[400, 300], [420, 320]] });
    await a.run(`d.click(document.querySelector('button[aria-label="Add recipe"]'));
      await d.find(() => /[?&]recipeId=/.test(location.hash));`);
  }, 300_000);
});
