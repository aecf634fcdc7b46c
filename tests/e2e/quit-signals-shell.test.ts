/**
 * SIGTERM, SIGHUP and SIGINT end the real window the way a quit does, asking
 * nothing: a title typed 0.2 s before is kept, and the program ends within the
 * 5 s it gives the page. A terminal's Ctrl+C or a session's end sends the
 * signal to every process at once, the web view's among them; the edit is kept
 * then too. A page that never stores is given those 5 s, and no more.
 */
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { PROBE, findWindow, launch, pageSteps, scriptFile, sleep, startDisplay, until, xdotool, type Display } from "./host/harness";
import { hostPid, pageProcesses, networkProcesses } from "./host-faults/processes";
import { newRecipeScript, recipeFailed, recipeReady, typeInto } from "./host/newRecipe";

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

const ready = async (extra = "") => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const program = launch(display, PROBE, ["--script", scriptFile(display, newRecipeScript("title", extra))]);
  cleanup.push(() => program.stop());
  const id = (await pageSteps(program, recipeFailed)(recipeReady, 180_000)) as string;
  const window = await findWindow(display);
  await xdotool(display, "windowactivate", "--sync", window);
  const host = await hostPid(program, PROBE);
  const exited = new Promise<number>((resolve) => program.child.once("exit", () => resolve(Date.now())));
  return { display, program, id, host, exited };
};

/** The title as a copy of darvo1.db alone holds it: the program ended cleanly, log folded in. */
const titleInTheFileAlone = (display: Display, id: string) => {
  const copy = mkdtempSync(path.join(os.tmpdir(), "morvel-signal-"));
  try {
    copyFileSync(path.join(display.home, ".local/share/app.morvel.desktop/Darvo/darvo1.db"), path.join(copy, "darvo1.db"));
    return execFileSync("sqlite3", [path.join(copy, "darvo1.db"), `select title from recipes where id = '${id.replace(/'/g, "")}'`]).toString().trim();
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
};

describe("ending on a signal", () => {
  test.each([
    ["SIGTERM", "to the program", false],
    ["SIGHUP", "to the program", false],
    ["SIGINT", "to the program and the web view's processes at once, as a terminal's Ctrl+C does", true],
    ["SIGTERM", "to the program and the web view's processes at once, as a session's end does", true],
  ] as const)("%s %s, 0.2 s after typing, keeps the title and ends within the bound", async (signal, _to, all) => {
    const { display, program, id, host, exited } = await ready();
    const title = `Kept on ${signal}`;
    await typeInto(display, title);
    await sleep(200);
    const targets = all ? [host, ...pageProcesses(host), ...networkProcesses(host)] : [host];
    const sent = Date.now();
    for (const pid of targets) process.kill(pid, signal);
    expect(await program.exit).toBe(0);
    // 5 s for the page, then the window closes and the log is folded into the file.
    expect((await exited) - sent).toBeLessThan(10_000);
    expect(program.stderr()).toContain("storing the page's edits, then quitting");
    expect(program.quitSteps.map((s) => s.step)).not.toContain("asking");
    expect(titleInTheFileAlone(display, id)).toBe(title);
  }, 300_000);

  test("a page whose store never answers is given 5 s from the signal, not less, then the program ends without asking", async () => {
    // From now on nothing reaches the database worker.
    const { display, program, host, exited } = await ready("Worker.prototype.postMessage = () => {};");
    await typeInto(display, "Never stored");
    const sent = Date.now();
    process.kill(host, "SIGTERM");
    expect(await program.exit).toBe(0);
    const ended = await exited;
    const bound = program.quitSteps.find((s) => s.step === "signal bound reached");
    expect(bound!.at - sent).toBeGreaterThanOrEqual(5000);
    expect(bound!.at - sent).toBeLessThan(9000);
    expect(ended - sent).toBeLessThan(15_000);
    expect(program.quitSteps.map((s) => s.step)).not.toContain("asking");
    expect(program.stderr()).toContain("ending on a signal, 5 s after it, without the page's last edits");
  }, 300_000);

  test("a signal while the window asks ends it within 5 s, the question gone unanswered", async () => {
    const { display, program, host } = await ready("Worker.prototype.postMessage = () => {};");
    await typeInto(display, "Asked, then ended");
    await xdotool(display, "key", "ctrl+q");
    await until(async () => program.quitSteps.find((s) => s.step === "asking"), 120_000);
    const sent = Date.now();
    process.kill(host, "SIGTERM");
    expect(await program.exit).toBe(0);
    const bound = program.quitSteps.find((s) => s.step === "signal bound reached");
    expect(bound!.at - sent).toBeGreaterThanOrEqual(5000);
    expect(bound!.at - sent).toBeLessThan(9000);
  }, 300_000);
});
