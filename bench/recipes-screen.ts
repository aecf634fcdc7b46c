/**
 * The recipes screen over a realistic generated library (full ingredient
 * lines, methods of 100 to 500 words, tags, times, a photo each), in headless
 * Chromium and in the desktop shell's web view under Xvfb: the time from a
 * keystroke in the search box to the grid showing the new result, and the
 * longest the page was blocked while the grid scrolls from top to bottom.
 * Every search result is judged by brute force over the generated texts; a
 * wrong one ends the run with a failure.
 * The window draws in software under Xvfb: 10,000 recipes take it many minutes.
 * In Chromium the page's thread is sampled (1 ms) while typing and while
 * scrolling, and the longest busy stretch of each is printed with what it ran.
 * Then, in each engine, the program is started again on a library written
 * before and typed into with real keys (xdotool in the window, the browser's
 * own input in Chromium) as soon as the search box shows, while the search
 * index is still being built: a word at a cook's pace, each key timed until
 * the frame showing its text's answer was presented, and a word typed faster
 * than answers come, timed from its last key; beside the settled figure above
 * (the index complete, the text set by a synthetic input event).
 * Run: npx tsx bench/recipes-screen.ts [count] [chromium|shell|both] [photo bytes] [--no-profile] [--no-start-typing | --start-typing-only]
 */
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import type { FixtureBench } from "./fixturePageRuns";
import { machineLoad, runScreenBench, screenBenchArgs } from "./screenBenchRuns";
import type { LongestFrame } from "./pageTiming";
import type { TypedKey } from "./recipes-screen/typedAtStart";
import { findWindow, launch, scriptFile, startDisplay, xdotool, type Running } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { keepRelayLocal, launchAppProfile } from "../tests/e2e/appBrowser";
import { serveAppPage } from "../tests/e2e/appPageServer";

interface Figures {
  readonly count: number;
  readonly photoBytes: number;
  readonly storedMs: number;
  readonly shownMs: number;
  readonly indexedMs: number;
  readonly idleBlockMs: number;
  readonly keystrokeMedian: number;
  readonly keystrokeP95: number;
  readonly keystrokes: number;
  readonly keystrokeSteps: ReadonlyArray<{ readonly step: string; readonly median: number; readonly p95: number }>;
  readonly exact: number;
  readonly problems: ReadonlyArray<string>;
  readonly typingBlockMs: number;
  /** From the browser's record of tasks and frames of 50 ms or more; undefined where it keeps none. */
  readonly typingLongestTaskMs?: number;
  readonly scrollMs: number;
  readonly scrollStep: number;
  readonly scrollBlockMs: number;
  readonly scrollLongestTaskMs?: number;
  readonly scrollLongestFrame?: LongestFrame;
  readonly longestFrameGap: number;
  readonly longestFrameWork: { readonly newCards: number; readonly newPhotos: number };
  readonly slowFrames: number;
  readonly mostCards: number;
  readonly picturesShown: number;
  readonly photosAfterScrollMs: number;
  readonly queries: ReadonlyArray<string>;
}
const args = screenBenchArgs();
const { count, photoBytes } = args;
const load = machineLoad;
const longTasks = (ms: number | undefined) =>
  ms === undefined ? "" : ms === 0 ? "; no task or frame of 50 ms or more" : `; longest task or frame ${ms.toFixed(0)} ms`;

let failed = false;
const settled = new Map<string, string>();
const report = (where: string, f: Figures, loadBefore: string) => {
  settled.set(where.startsWith("Chromium") ? "Chromium" : "window", `median ${f.keystrokeMedian.toFixed(0)} ms, p95 ${f.keystrokeP95.toFixed(0)} ms`);
  console.log(`${where}, ${f.count} recipes with ${f.photoBytes ? `a ${Math.round(f.photoBytes / 1000)} KB photo each` : "no photos"}; ${loadBefore} at the start, ${load()} at the end:`);
  console.log(`  stored ${(f.storedMs / 1000).toFixed(1)} s, all shown ${(f.shownMs / 1000).toFixed(1)} s, search index complete ${(f.indexedMs / 1000).toFixed(1)} s; idle page with the library shown, longest gap between timer turns (baseline): ${f.idleBlockMs.toFixed(1)} ms`);
  console.log(
    `  keystroke to new result in the grid: median ${f.keystrokeMedian.toFixed(0)} ms, p95 ${f.keystrokeP95.toFixed(0)} ms (aim: p95 ≤ 100 ms) over ${f.keystrokes} keystrokes ` +
      `(${f.exact} with every field's matches within the limit of 100, checked exactly; the rest checked for matching and count); ` +
      `typed: ${f.queries.join(", ")}; longest gap between timer turns while typing ${f.typingBlockMs.toFixed(1)} ms${longTasks(f.typingLongestTaskMs)}`,
  );
  console.log(`  each keystroke's steps, median / p95: ${f.keystrokeSteps.map(({ step, median, p95 }) => `${step} ${median.toFixed(0)} / ${p95.toFixed(0)} ms`).join(", ")}`);
  console.log(
    `  scrolling top to bottom (${f.scrollStep} px a frame): ${(f.scrollMs / 1000).toFixed(1)} s, longest gap between timer turns ${f.scrollBlockMs.toFixed(1)} ms, ` +
      `between frames ${f.longestFrameGap.toFixed(1)} ms${longTasks(f.scrollLongestTaskMs)} (aim: no block over 50 ms); at most ${f.mostCards} cards in the page, ${f.picturesShown} photos at the bottom, ${Number.isNaN(f.photosAfterScrollMs) ? "NOT all drawn within 120 s" : `all drawn ${f.photosAfterScrollMs.toFixed(0)} ms`} after the last step`,
  );
  console.log(`  frames over 50 ms apart while scrolling: ${f.slowFrames}; the longest brought ${f.longestFrameWork.newCards} new cards and ${f.longestFrameWork.newPhotos} new photos into the page`);
  const frame = f.scrollLongestFrame;
  if (frame) {
    console.log(`  longest frame while scrolling, ${(frame.atMs / 1000).toFixed(1)} s in: ${frame.durationMs.toFixed(0)} ms = ${frame.beforeRenderMs.toFixed(0)} ms before rendering + ${frame.renderMs.toFixed(0)} ms rendering (style and layout ${frame.styleAndLayoutMs.toFixed(0)} ms)`);
    for (const script of frame.scripts) console.log(`    ${script.ms.toFixed(0)} ms (forced layout ${script.forcedLayoutMs.toFixed(0)} ms): ${script.what}`);
    const task = frame.longestTask;
    if (task) console.log(`  longest task while scrolling, ${(task.atMs / 1000).toFixed(1)} s in: ${task.durationMs.toFixed(0)} ms, ${task.what}`);
  }
  if (f.problems.length > 0) {
    failed = true;
    console.log(`  WRONG RESULTS (${f.problems.length}):`);
    for (const problem of f.problems) console.log(`    ${problem}`);
  }
};

const bench: FixtureBench = { fixture: "recipes-screen", run: "benchRecipesScreen", args: [count, photoBytes], shellTimeoutMs: 5_400_000, withAppConfig: true };


interface AtStart {
  readonly steps: ReadonlyArray<{ readonly step: string; readonly keys: ReadonlyArray<TypedKey>; readonly problem?: string }>;
  /** The search index complete, ms from the page's start. */
  readonly indexedMs: number;
}
interface Ready {
  readonly x: number;
  readonly y: number;
  readonly sinceStartMs: number;
  readonly indexComplete: boolean;
}
/** A cook's pace, some 6 keys a second; and faster than the answers come. */
const paced = { text: "chicken", delayMs: 160 };
const ahead = { text: "chocolate", delayMs: 25 };
const stepNames = ["paced", "emptied", "ahead"] as const;
const typeCall = `benchTypeAtStart(${count}, ${JSON.stringify(paced.text)}, ${JSON.stringify(ahead.text)})`;

function sayAtStart(engine: string, result: AtStart, readies: ReadonlyArray<Ready>, load: string) {
  const ms = (value: number | undefined) => (value === undefined ? "–" : `${Math.round(value)}`);
  const [pacedKeys, , aheadKeys] = stepNames.map((step) => result.steps.find((s) => s.step === step)?.keys ?? []);
  const shown = pacedKeys!.flatMap((key) => (key.shownMs === undefined ? [] : [key.shownMs]));
  const sorted = [...shown].sort((a, b) => a - b);
  const last = aheadKeys!.at(-1);
  const firstShown = Math.min(...pacedKeys!.flatMap((key) => (key.shownMs === undefined ? [] : [key.keyAt + key.shownMs]))) - (pacedKeys![0]?.keyAt ?? 0);
  console.log(
    `${engine}, typing at start (${load}): the search box typed into ${ms(readies[0]?.sinceStartMs)} ms after the page's start, the index ${readies[0]?.indexComplete ? "already complete" : "still being built"}`,
  );
  console.log(
    `  "${paced.text}" at ${paced.delayMs} ms a key, each key to its answer shown: ${pacedKeys!.map((key) => `${key.text} ${ms(key.shownMs)}${key.answeredBy ? ` (${key.answeredBy})` : ""}`).join(", ")} ms` +
      `; median ${ms(sorted[Math.floor((sorted.length - 1) / 2)])} ms, slowest ${ms(sorted.at(-1))} ms of the ${shown.length} answered before the next key; the first answer on screen ${ms(firstShown)} ms after the first key`,
  );
  console.log(
    `  "${ahead.text}" at ${ahead.delayMs} ms a key (typed ahead of the answers): the last key to its answer shown ${ms(last?.shownMs)} ms (${last?.answeredBy ?? "not shown"}), ` +
      `${aheadKeys!.filter((key) => key.shownMs !== undefined).length} of ${aheadKeys!.length} texts shown on the way; the index ${last?.indexComplete ? "complete" : "still being built"} at the last key`,
  );
  for (const step of result.steps) if (step.problem) console.log(`  ${step.step}: ${step.problem}`);
  console.log(`  the search index complete ${ms(result.indexedMs)} ms after the page's start`);
  console.log(`  beside it, settled (the index complete, a synthetic input event a text): keystroke to the result presented ${settled.get(engine) ?? "not run"}`);
}

async function fromEvents<T>(program: Running, name: string, ms: number): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const event = program.events.find((e) => e.name === name);
    if (event) return event.payload as T;
    if (Date.now() > deadline) throw new Error(`${name}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

async function typingAtStart() {
  const fixture = path.resolve(import.meta.dirname, "recipes-screen");
  const viewport = { width: 1200, height: 800 };
  if (args.where !== "shell") {
    const served = await serveAppPage(fixture);
    const profile = mkdtempSync(path.join(os.tmpdir(), "morvel-typing-start-"));
    const open = async () => {
      const context = await launchAppProfile(profile, { viewport });
      await keepRelayLocal(context);
      const page: Page = context.pages()[0] ?? (await context.newPage());
      await page.goto(`${served.origin}/`);
      await page.waitForFunction(() => "benchTypeAtStart" in window);
      return { context, page };
    };
    try {
      {
        const { context, page } = await open();
        await page.evaluate(`benchSeedOnly(${count}, ${photoBytes})`);
        await context.close();
      }
      const { context, page } = await open();
      try {
        const result = page.evaluate(typeCall) as Promise<AtStart>;
        const readies: Ready[] = [];
        for (const step of stepNames) {
          const ready = (await (await page.waitForFunction((name) => (window as unknown as { bench?: Record<string, unknown> }).bench?.[name], `ready-${step}`, { timeout: 300_000, polling: 10 })).jsonValue()) as Ready;
          readies.push(ready);
          if (step === "paced") {
            await page.mouse.click(ready.x, ready.y);
            await page.keyboard.type(paced.text, { delay: paced.delayMs });
          } else if (step === "emptied") {
            await page.keyboard.press("Control+A");
            await page.keyboard.press("Backspace");
          } else await page.keyboard.type(ahead.text, { delay: ahead.delayMs });
        }
        sayAtStart("Chromium", await result, readies, machineLoad());
      } finally {
        await context.close();
      }
    } finally {
      await served.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
  if (args.where !== "chromium") {
    const probe = await buildProbeWithPage(fixture, "recipes-screen", true);
    const display = await startDisplay();
    const script = (call: string) =>
      scriptFile(display, `(async () => {
        while (!window.benchTypeAtStart) await new Promise((resolve) => setTimeout(resolve, 20));
        const result = await window.${call};
        __MORVEL__.invoke("plugin:event|emit", { event: "bench://result", payload: result });
      })();`);
    try {
      const seeding = launch(display, probe, ["--script", script(`benchSeedOnly(${count}, ${photoBytes})`)], { dbus: false });
      try {
        await fromEvents(seeding, "bench://result", 3_600_000);
      } finally {
        await seeding.stop();
      }
      const program = launch(display, probe, ["--script", script(typeCall)], { dbus: false });
      try {
        const window = await findWindow(display);
        const readies: Ready[] = [];
        for (const step of stepNames) {
          const ready = await fromEvents<Ready>(program, `bench://ready-${step}`, 300_000);
          readies.push(ready);
          if (step === "paced") {
            // A press can be lost on a busy display: pressed again until the box has the focus.
            for (let press = 0; press < 5 && !program.events.some((e) => e.name === "bench://typing-focused"); press++) {
              await xdotool(display, "mousemove", "--window", window, String(Math.round(ready.x)), String(Math.round(ready.y)), "click", "1");
              await fromEvents(program, "bench://typing-focused", 5_000).catch(() => undefined);
            }
            await xdotool(display, "type", "--delay", String(paced.delayMs), paced.text);
          } else if (step === "emptied") await xdotool(display, "key", "ctrl+a", "BackSpace");
          else await xdotool(display, "type", "--delay", String(ahead.delayMs), ahead.text);
        }
        sayAtStart("window", await fromEvents<AtStart>(program, "bench://result", 1_800_000), readies, machineLoad());
      } finally {
        await program.stop();
      }
    } finally {
      await display.stop();
    }
  }
}

if (!process.argv.includes("--start-typing-only")) await runScreenBench<Figures>(bench, args, report);
if (!process.argv.includes("--no-start-typing")) await typingAtStart();
if (failed) {
  console.error("The screen showed wrong search results.");
  process.exit(1);
}
