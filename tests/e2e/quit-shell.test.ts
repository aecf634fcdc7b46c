/**
 * Quitting the real window right after typing keeps what was typed: a title
 * typed into a new recipe with Ctrl+Q pressed at once, and a method typed with
 * the window closed at once by its ✕ or by the window manager (Alt+F4), are
 * there after the program starts again; so they are on a page slowed down so
 * that keys are still on their way to it when the quit comes, and behind a
 * store that takes longer than the wait's bound but keeps moving. A page that
 * stops answering makes the window ask the cook, 10 s after it last moved, over
 * the window itself, and the cook can still quit. A write that hangs after the
 * cook kept the program open is shown as still saving until it is stored. A
 * clean quit leaves the database in its one file.
 */
import { afterEach, describe, expect, test } from "vitest";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  PROBE, findWindow, launch, pageSteps, run, scriptFile, shot, startDisplay, until, xdotool, type Display, type Running,
} from "./host/harness";
import { hostPid, networkProcesses } from "./host-faults/processes";
import {
  closeWays, holdEachKey, newRecipeScript, recipeFailed, recipeReady, storedRecipe, typeInto, type Field,
} from "./host/newRecipe";

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

/**
 * Every message to the database worker waits its turn and goes \`ms\` after the one before, so the
 * worker answers slowly but steadily; \`window.slowStore(copies)\` also queues that many copies of the
 * page's last query, as a worker busy with other work would have them ahead of the edit.
 */
const slowStore = `
  const post = Worker.prototype.postMessage;
  const waiting = [];
  let lastQuery = null;
  let gapMs = 0;
  const next = () => {
    const item = waiting[0];
    if (!item) return;
    setTimeout(() => {
      waiting.shift();
      post.call(item.worker, item.message);
      next();
    }, gapMs);
  };
  Worker.prototype.postMessage = function (message) {
    if (message && message.type === "query" && !message.background) lastQuery = { worker: this, message };
    if (gapMs === 0 && waiting.length === 0) return post.call(this, message);
    waiting.push({ worker: this, message });
    if (waiting.length === 1) next();
  };
  window.slowStore = (ms, copies) => {
    gapMs = ms;
    for (let i = 0; i < copies; i++) Worker.prototype.postMessage.call(lastQuery.worker, lastQuery.message);
  };`;

const start = async (display: Display, script: string): Promise<Running> => {
  const running = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  cleanup.push(() => running.stop());
  return running;
};

const step = (running: Running) => pageSteps(running, recipeFailed);

const withDisplay = async () => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  return display;
};

/** Starts the program on a new recipe with the caret in `field`; gives the recipe's id and the window. */
const ready = async (display: Display, field: Field, extra = "", before = "") => {
  const program = await start(display, newRecipeScript(field, extra, before));
  const id = (await step(program)(recipeReady, 180_000)) as string;
  const window = await findWindow(display);
  await xdotool(display, "windowactivate", "--sync", window);
  return { program, id, window };
};

/** Top-level windows shown under the program's name. */
const windowsNamedMorvel = async (display: Display) =>
  (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", "^Morvel$"])).trim().split("\n").filter(Boolean);

/**
 * Answers the question whether to quit without the last change, which the window asks
 * over itself: no window of its own (with a window manager's buttons) comes up.
 */
const answerQuestion = async (display: Display, main: string, key: "alt+q" | "alt+k" | "Escape" | "Return") => {
  expect(await windowsNamedMorvel(display)).toEqual([main]);
  await xdotool(display, "windowactivate", "--sync", main);
  await xdotool(display, "key", key);
};

const waitForQuitStep = (program: Running, name: string, after = 0) =>
  until(async () => program.quitSteps.find((s, i) => i >= after && s.step === name), 120_000);

describe("quitting right after typing", () => {
  test("Ctrl+Q pressed at once keeps the title just typed", async () => {
    const display = await withDisplay();
    const { program, id } = await ready(display, "title");
    await typeInto(display, "Quince tart");
    await xdotool(display, "key", "ctrl+q");
    expect(await program.exit).toBe(0);
    expect(storedRecipe(display, id).title).toBe("Quince tart");
  });

  test.each([closeWays[1], closeWays[2]])("closing the window with %s at once keeps the method just typed", async (_way, _tag, close) => {
    const display = await withDisplay();
    const { program, id, window } = await ready(display, "method");
    await typeInto(display, "Poach the quinces");
    await close(display, window);
    expect(await program.exit).toBe(0);
    expect(storedRecipe(display, id).method).toBe("Poach the quinces");
  });

  test.each(closeWays)(
    "on a slowed page, keys still on their way when the cook closes with %s are kept, 10 times out of 10",
    async (_way, tag, close) => {
      const display = await withDisplay();
      const lost: string[] = [];
      for (let i = 0; i < 10; i++) {
        const field: Field = i % 2 === 0 ? "title" : "method";
        const text = `Q ${tag} ${i} ${field}`;
        const { program, id, window } = await ready(display, field, holdEachKey(200));
        await typeInto(display, text);
        await close(display, window);
        expect(await program.exit).toBe(0);
        const stored = storedRecipe(display, id)[field];
        if (stored !== text) lost.push(`${JSON.stringify(stored)} for ${JSON.stringify(text)}`);
      }
      expect(lost).toEqual([]);
    },
    1_200_000,
  );

  test("behind a store slower than the bound that keeps answering, the window says it saves and keeps the title", async () => {
    const display = await withDisplay();
    // 40 queries ahead of the edit, one every 300 ms: about 12 s of steady work.
    const { program, id } = await ready(display, "title", "window.slowStore(300, 40);", slowStore);
    await typeInto(display, "Slow but sure");
    const pressed = Date.now();
    await xdotool(display, "key", "ctrl+q");
    expect(await program.exit).toBe(0);
    expect(storedRecipe(display, id).title).toBe("Slow but sure");
    expect(program.quitSteps.map((s) => s.step)).toEqual(["saving shown", "saved"]);
    expect(program.quitSteps[0]!.at - pressed).toBeGreaterThanOrEqual(1000);
    // Longer than the 10 s the window waits on a page that does not move.
    expect(program.quitSteps[1]!.at - pressed).toBeGreaterThan(10_000);
  }, 300_000);

  test.each([
    // From now on nothing reaches the database worker, so the typed title is never stored; kept
    // open, the window goes on saying it saves the edit it was asked to.
    ["whose store never answers", "Worker.prototype.postMessage = () => {};", "Never stored", ["kept open", "still saving"]],
    // The page's thread stops for good at the "!" typed last, before it was asked to store anything.
    ["whose thread hangs", `window.addEventListener("keydown", (e) => { if (e.key === "!") for (;;); }, true);`, "Stuck!", ["kept open"]],
  ])("a page %s makes the window ask 10 s after it last moved; the cook can keep it open, then quit", async (_kind, extra, text, kept) => {
    const display = await withDisplay();
    const { program, window } = await ready(display, "title", extra);
    await typeInto(display, text);

    const asked = async (after: number) => {
      const pressed = Date.now();
      await xdotool(display, "key", "ctrl+q");
      const asking = await waitForQuitStep(program, "asking", after);
      // The bound is the time without progress: never before 10 s, and not much after.
      expect(asking.at - pressed).toBeGreaterThanOrEqual(10_000);
      expect(asking.at - pressed).toBeLessThan(25_000);
    };
    await asked(0);
    expect(program.stderr()).toMatch(/nothing moved for 1\d s; asking whether to quit/);
    await shot(display, window, `quit-question-${text === "Stuck!" ? "hung" : "silent"}-desktop.png`, { pointer: [[1100, 700]] });
    // Escape keeps it open, as the default does.
    await answerQuestion(display, window, "Escape");
    await waitForQuitStep(program, "kept open");
    expect(program.child.exitCode).toBe(null);

    await asked(program.quitSteps.length);
    await answerQuestion(display, window, "alt+q");
    expect(await program.exit).toBe(0);
    expect(program.quitSteps.map((s) => s.step)).toEqual([
      "saving shown", "asking", ...kept, "saving shown", "asking", "quit without saving",
    ]);
    expect(program.stderr()).toContain("quitting without the page's last edits, as the user chose");
  }, 300_000);

  test("a write that hangs (its network process stopped) is shown as still saving after Keep Morvel Open, until it is stored", async () => {
    const display = await withDisplay();
    // The page's own note, if its thread runs: when it shows, and what shows once it goes.
    const watch = `
      const says = (text) => [...document.querySelectorAll("[data-sonner-toast]")].some((toast) => toast.innerText.includes(text));
      (async () => {
        await wait(() => says("Saving your last change\\u2026"), 600000);
        await emit("saving://shown", Date.now());
        await wait(() => !says("Saving your last change\\u2026"), 600000);
        await emit("saving://gone", { saved: says("Your last change is saved"), failed: says("could not save") });
      })();`;
    const { program, id, window } = await ready(display, "title", watch);
    const network = await until(async () => networkProcesses(await hostPid(program, PROBE))[0], 30_000);
    const resume = () => {
      try {
        process.kill(network, "SIGCONT");
      } catch {
        // gone
      }
    };
    cleanup.push(async () => resume());
    process.kill(network, "SIGSTOP");
    await typeInto(display, "Held up");
    await xdotool(display, "key", "ctrl+q");
    await waitForQuitStep(program, "asking");
    await answerQuestion(display, window, "alt+k");
    await waitForQuitStep(program, "kept open");
    // The write hangs on: the window goes on saying so, its page held up behind it.
    await waitForQuitStep(program, "still saving");
    await shot(display, window, "saving-after-keep-open-desktop.png", { before: 2000, pointer: [[700, 300]] });
    const said = () => program.quitSteps.map((s) => s.step);
    expect(said()).not.toContain("page says it saves");

    const resumed = Date.now();
    resume();
    const saved = await waitForQuitStep(program, "saved after keeping open");
    expect(saved.at).toBeGreaterThanOrEqual(resumed);
    expect(said().slice(-4)).toEqual(["asking", "kept open", "still saving", "saved after keeping open"]);
    await shot(display, window, "saved-after-keep-open-desktop.png", { pointer: [[700, 320]] });
    await xdotool(display, "key", "ctrl+q");
    expect(await program.exit).toBe(0);
    expect(storedRecipe(display, id).title).toBe("Held up");
  }, 300_000);

  test("after a clean quit, a copy of darvo1.db alone lists the recipes, and no log is left beside it", async () => {
    const display = await withDisplay();
    const { program, id } = await ready(display, "title");
    await typeInto(display, "Only the file");
    await xdotool(display, "key", "ctrl+q");
    expect(await program.exit).toBe(0);
    const folder = path.join(display.home, ".local/share/app.morvel.desktop/Darvo");
    expect(existsSync(path.join(folder, "darvo1.db-wal"))).toBe(false);
    const copy = mkdtempSync(path.join(os.tmpdir(), "morvel-alone-"));
    try {
      copyFileSync(path.join(folder, "darvo1.db"), path.join(copy, "darvo1.db"));
      // Debian's own sqlite3, as a cook who backs the file up would open it.
      const listed = execFileSync("sqlite3", [path.join(copy, "darvo1.db"), "pragma integrity_check; select id, title from recipes;"]).toString();
      expect(listed.trim().split("\n")).toEqual(["ok", `${id}|Only the file`]);
    } finally {
      rmSync(copy, { recursive: true, force: true });
    }
  }, 300_000);
});
