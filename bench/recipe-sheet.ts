/**
 * The first recipe a cook opens after starting the program, over a library of
 * 1,000 realistic recipes (a 12 KB photo each). Each start: as soon as the
 * first cards are drawn, a real click on the first card (xdotool in the
 * desktop window under Xvfb, the browser's own input in headless Chromium),
 * timed until the frame showing the sheet's title and its picture has been
 * presented. Starts are cold (a fresh copy of the home, or profile, the
 * library was written in) and warm (again on that copy), the window and
 * Chromium alternating; a third start on the copy restores a sheet left open
 * at the last quit and is timed from the process start (Chromium: from
 * navigation). The database worker is watched: each start prints its queue
 * ahead of the sheet's query and the route's reads until then.
 * The click is timed from when xdotool has sent it, in Chromium from just
 * before the browser is asked to click (it answers once the page took it).
 *   npx tsx bench/recipe-sheet.ts [starts] [recipes] [photo bytes] [--no-restore] [--only=window|Chromium] [--journey=ROUNDS]
 * `--journey=ROUNDS` then also runs the older journey: the first open of 5
 * recipes in a start (a synthetic click once the whole library is listed, until
 * title and method show) and one of them reopened 5 times.
 */
import { cpSync, existsSync, lstatSync, mkdtempSync, rmSync, statSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { findWindow, launch, scriptFile, startDisplay, xdotool, type Display, type Running } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { keepRelayLocal, launchAppProfile } from "../tests/e2e/appBrowser";
import { serveAppPage } from "../tests/e2e/appPageServer";
import { chromiumJourneys, copyHome, journeyProbe, machineLoad, median, p95, windowJourney, seedWindowHome, type JourneyRun } from "./libraryJourney";
import { printQueue, queueFigures, type QueueFigures } from "./workerTrace/queueReport";
import type { WorkerTrace } from "../tests/e2e/workerTrace/traceTypes";

const flags = process.argv.slice(2).filter((arg) => arg.startsWith("--"));
const positional = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const starts = Number(positional[0] ?? 5);
const count = Number(positional[1] ?? 1000);
const photoBytes = Number(positional[2] ?? 12_000);
const withRestore = !flags.includes("--no-restore");
const engines = (flags.find((flag) => flag.startsWith("--only="))?.split("=")[1]?.split(",") ?? ["window", "Chromium"]) as Engine[];
const journeyRounds = Number(flags.find((flag) => flag.startsWith("--journey="))?.split("=")[1] ?? 0);

type Kind = "cold" | "warm" | "restored";
type Engine = "window" | "Chromium";

interface Cards {
  /** The page's steps to the first cards (wall-clock ms), bench/frame-startup/watchFirstFrame.ts. */
  readonly steps?: Record<string, number>;
  readonly drawnAt: number;
  readonly x: number;
  readonly y: number;
}
interface SheetReport {
  readonly clickSeenAt: number;
  readonly drawnAt: number;
  readonly recipeId: string;
  readonly steps: Record<string, number>;
  readonly trace: WorkerTrace;
}
interface Start {
  readonly engine: Engine;
  readonly kind: Kind;
  /** Process start (Chromium: navigation) to the first cards drawn, and the steps on the way. */
  readonly cardsMs?: number;
  readonly cardSteps?: string;
  /** The click (restored: the process start, or navigation) to the sheet drawn. */
  readonly sheetMs: number;
  readonly clicks: number;
  readonly sheet: SheetReport;
  readonly from: number;
  readonly queue: QueueFigures;
  readonly load: string;
}

const stepsFrom = (cards: Cards, from: number) =>
  Object.entries(cards.steps ?? {})
    .sort(([, a], [, b]) => a - b)
    .map(([step, at]) => `${step} ${Math.round(at - from)}`)
    .join(", ");

const fromPage = async <T,>(program: Running, name: string, ms: number): Promise<T> => {
  const deadline = Date.now() + ms;
  for (;;) {
    const event = program.events.find((e) => e.name === name);
    if (event) return event.payload as T;
    if (Date.now() > deadline) throw new Error(`${name}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
};

const probe = await buildProbeWithPage(path.resolve(import.meta.dirname, "first-sheet"), "first-sheet", true);
const display = await startDisplay();
const served = await serveAppPage(path.resolve(import.meta.dirname, "first-sheet"));
const profile = mkdtempSync(path.join(os.tmpdir(), "morvel-first-sheet-chromium-"));
const viewport = { width: 1200, height: 800 };
const seedCall = `benchSeed(${count}, ${photoBytes})`;

/**
 * Until the start's list of the blocks it read first (web/store/worker/desktopFile/StartReads.ts)
 * is written, some 15 s in; at most 30 s from the start. A home without one (a program that
 * keeps no such list) is not waited for, unless this is its `first` start after the library.
 */
const readsNoted = async (home: Display, since: number, first = false) => {
  const file = path.join(home.home, ".local/share/app.morvel.desktop/Darvo/darvo1.db-reads");
  if (!first && !existsSync(file)) return;
  const deadline = since + 30_000;
  while (!(existsSync(file) && statSync(file).mtimeMs >= since) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
  // A log left long by writing the library is emptied at the same moment.
  const log = path.join(path.dirname(file), "darvo1.db-wal");
  const emptied = Date.now() + 5_000;
  while (existsSync(log) && statSync(log).size > 16 * 1024 * 1024 && Date.now() < emptied) await new Promise((resolve) => setTimeout(resolve, 100));
};

/** One start of the window on `home`: the first card clicked as soon as the cards are drawn, or a restored sheet. */
const windowStart = async (home: Display, kind: Kind, restoreId?: string): Promise<Start> => {
  const args = restoreId ? ["--start-script", scriptFile(home, `window.benchRestoreSheet = ${JSON.stringify(restoreId)};`)] : [];
  const startedAt = Date.now();
  const program = launch(home, probe, args, { dbus: false });
  try {
    let from = startedAt;
    let clicks = 0;
    let cardsMs: number | undefined;
    let cardSteps: string | undefined;
    if (!restoreId) {
      const window = findWindow(home);
      const cards = await fromPage<Cards>(program, "bench://cards", 180_000);
      cardsMs = cards.drawnAt - startedAt;
      cardSteps = stepsFrom(cards, startedAt);
      const id = await window;
      // A press can be lost on a busy display: the page not seeing it in 10 s is pressed again.
      for (;;) {
        await xdotool(home, "mousemove", "--window", id, String(Math.round(cards.x)), String(Math.round(cards.y)), "click", "1");
        from = Date.now();
        clicks++;
        const seen = await fromPage(program, "bench://clicked", 10_000).then(() => true, () => false);
        if (seen) break;
      }
    }
    const sheet = await fromPage<SheetReport>(program, "bench://sheet", 180_000).catch((error: unknown) => {
      const stuck = program.events.find((e) => e.name === "bench://stuck");
      if (stuck) sayStuck(stuck.payload as Stuck);
      throw error;
    });
    // As a cook's session does, this start leaves the next one the list of what it read first.
    await readsNoted(home, startedAt);
    return { engine: "window", kind, ...(cardsMs === undefined ? {} : { cardsMs, cardSteps }), sheetMs: sheet.drawnAt - from, clicks, sheet, from, queue: queueFigures(sheet.trace), load: machineLoad() };
  } finally {
    await program.stop();
  }
};

const chromiumStart = async (profileDir: string, kind: Kind, restoreId?: string): Promise<Start> => {
  const context = await launchAppProfile(profileDir, { viewport });
  try {
    await keepRelayLocal(context);
    if (restoreId) await context.addInitScript((id) => Object.assign(window, { benchRestoreSheet: id }), restoreId);
    const page: Page = context.pages()[0] ?? (await context.newPage());
    // As the window does: the catch-all route, which restores a sheet left open.
    await page.goto(`${served.origin}/`);
    const navigatedAt = await page.evaluate(() => performance.timeOrigin);
    const reported = async <T,>(name: string) =>
      (await (await page.waitForFunction((key) => (window as unknown as { bench?: Record<string, unknown> }).bench?.[key], name, { timeout: 180_000, polling: 10 })).jsonValue()) as T;
    let from = navigatedAt;
    let cardsMs: number | undefined;
    let cardSteps: string | undefined;
    if (!restoreId) {
      const cards = await reported<Cards>("cards");
      cardsMs = cards.drawnAt - navigatedAt;
      cardSteps = stepsFrom(cards, navigatedAt);
      from = Date.now();
      await page.mouse.click(cards.x, cards.y);
    }
    const sheet = await reported<SheetReport>("sheet").catch(async (error: unknown) => {
      const stuck = await page.evaluate(() => (window as unknown as { bench?: Record<string, unknown> }).bench?.["stuck"]);
      if (stuck) sayStuck(stuck as Stuck);
      throw error;
    });
    return { engine: "Chromium", kind, ...(cardsMs === undefined ? {} : { cardsMs, cardSteps }), sheetMs: sheet.drawnAt - from, clicks: restoreId ? 0 : 1, sheet, from, queue: queueFigures(sheet.trace), load: machineLoad() };
  } finally {
    await context.close();
  }
};

interface Stuck {
  readonly steps: Record<string, number>;
  readonly address: string;
  readonly sheet: string | null;
  readonly trace: WorkerTrace;
}
const sayStuck = (stuck: Stuck) => {
  console.log(`  not drawn a minute on: at ${stuck.address}; steps ${JSON.stringify(stuck.steps)}; the sheet held: ${stuck.sheet}`);
  printQueue(stuck.trace, "  ");
};

const ms = (value: number | undefined) => (value === undefined ? "–" : `${Math.round(value).toLocaleString("en")} ms`);
const results: Start[] = [];
const say = (start: Start, printFullQueue: boolean) => {
  const q = start.queue;
  const steps = Object.entries({ ...start.sheet.steps, "sheet's query sent": q.sheetSentAt, "answered": q.sheetAnsweredAt })
    .sort(([, a], [, b]) => a - b)
    .map(([step, at]) => `${step} ${Math.round(at - start.from)}`)
    .join(", ");
  console.log(
    `${start.engine} ${start.kind}: ${start.kind === "restored" ? "start" : "click"} to sheet drawn ${ms(start.sheetMs)}` +
      `${start.cardsMs === undefined ? "" : `; first cards ${ms(start.cardsMs)}`}${start.clicks > 1 ? ` (pressed ${start.clicks} times)` : ""} (load ${start.load})`,
  );
  if (start.cardSteps) console.log(`  to the first cards, ms from the ${start.engine === "window" ? "process start" : "navigation"}: ${start.cardSteps}`);
  console.log(`  steps, ms from the ${start.kind === "restored" ? "start" : "click"}: ${steps}`);
  console.log(
    `  the sheet's query: waited ${ms(q.sheetWaitMs)} in the worker, ran ${ms(q.sheetRunMs)}; ahead of it: ${q.ahead}; ` +
      `the route from the worker's start to the sheet's answer: ${q.routeReads} reads, ${(q.routeBytes / 1048576).toFixed(1)} MiB, ${ms(q.routeMs)}`,
  );
  if (printFullQueue) printQueue(start.sheet.trace, "  ");
};

try {
  {
    // The library, written once in each engine.
    const seeding = launch(display, probe, ["--script", scriptFile(display, `(async () => {
      while (!window.benchSeed) await new Promise((resolve) => setTimeout(resolve, 20));
      const result = await window.${seedCall};
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://seeded", payload: result });
    })();`)], { dbus: false });
    try {
      await fromPage(seeding, "bench://seeded", 3_600_000);
    } finally {
      await seeding.stop();
    }
    // Started once more as a cook would after writing a library, so that the
    // next start's list of first reads is a start's, not the writing's.
    const settling = Date.now();
    const started = launch(display, probe, [], { dbus: false });
    try {
      await fromPage(started, "bench://cards", 300_000);
      await readsNoted(display, settling, true);
    } finally {
      await started.stop();
    }
    const context = await launchAppProfile(profile, { viewport });
    try {
      await keepRelayLocal(context);
      const page = context.pages()[0] ?? (await context.newPage());
      await page.goto(`${served.origin}/recipes`);
      await page.waitForFunction(() => "benchSeed" in window);
      await page.evaluate(seedCall);
    } finally {
      await context.close();
    }
    console.log(`library of ${count} recipes with ${photoBytes ? `${Math.round(photoBytes / 1000)} KB photos` : "no photos"} written in both engines (load ${machineLoad()})`);
  }
  const restoreIds: Partial<Record<Engine, string>> = {};
  for (let round = 0; round < starts; round++) {
    for (const engine of round % 2 === 0 ? engines : [...engines].reverse()) {
      const kinds: Kind[] = withRestore ? ["cold", "warm", "restored"] : ["cold", "warm"];
      const copy = engine === "window" ? copyHome(display) : undefined;
      const browserProfile = engine === "Chromium" ? mkdtempSync(path.join(os.tmpdir(), "morvel-first-sheet-copy-")) : undefined;
      if (browserProfile) cpSync(profile, browserProfile, { recursive: true, filter: (file) => !lstatSync(file).isSocket() });
      try {
        for (const kind of kinds) {
          const restoreId = kind === "restored" ? restoreIds[engine] : undefined;
          if (kind === "restored" && !restoreId) continue;
          try {
            const start = engine === "window" ? await windowStart(copy!.display, kind, restoreId) : await chromiumStart(browserProfile!, kind, restoreId);
            restoreIds[engine] ??= start.sheet.recipeId;
            results.push(start);
            say(start, round === 0);
          } catch (error) {
            // A sheet that never showed is a result too; the other starts still run.
            console.log(`${engine} ${kind}: FAILED, ${error instanceof Error ? error.message.split("\n")[0] : String(error)} (load ${machineLoad()})`);
            results.push({ engine, kind, sheetMs: Number.NaN } as Start);
          }
        }
      } finally {
        copy?.remove();
        if (browserProfile) rmSync(browserProfile, { recursive: true, force: true });
      }
    }
  }
} finally {
  await served.close();
  rmSync(profile, { recursive: true, force: true });
  await display.stop();
}

console.log(`\nover ${count} recipes with ${Math.round(photoBytes / 1000)} KB photos, ${starts} starts of each kind (1-minute load now ${machineLoad()}):`);
for (const kind of ["cold", "warm", "restored"] as const) {
  const figures = (engine: Engine) => {
    const these = results.filter((start) => start.engine === engine && start.kind === kind);
    const shown = these.filter((start) => !Number.isNaN(start.sheetMs));
    return {
      failed: these.length - shown.length,
      sheet: shown.map((start) => start.sheetMs),
      cards: shown.flatMap((start) => (start.cardsMs === undefined ? [] : [start.cardsMs])),
      wait: shown.map((start) => start.queue.sheetWaitMs),
      reads: shown.map((start) => start.queue.routeReads),
      loads: shown.map((start) => Number(start.load.split(" / ")[0])),
    };
  };
  const window = figures("window");
  const chromium = figures("Chromium");
  if (window.sheet.length + chromium.sheet.length + window.failed + chromium.failed === 0) continue;
  const what = kind === "restored" ? "start (Chromium: navigation) to the restored sheet drawn" : "click to the sheet's title and picture drawn";
  const line = (engine: string, f: ReturnType<typeof figures>) =>
    `  ${engine}: ${what} median ${ms(median(f.sheet))} (${f.sheet.map(ms).join(", ")})${f.failed ? `, and ${f.failed} not shown within 180 s` : ""}` +
    `${f.cards.length ? `; first cards median ${ms(median(f.cards))} (${f.cards.map(ms).join(", ")})` : ""}` +
    `; the sheet's query waited median ${ms(median(f.wait))} in the worker; route reads to it median ${median(f.reads)}` +
    ` (load ${Math.min(...f.loads)}–${Math.max(...f.loads)})`;
  console.log(`${kind}:`);
  console.log(line("desktop window", window));
  console.log(line("Chromium", chromium));
  if (kind !== "restored")
    console.log(`  window / Chromium: ${(median(window.sheet) / median(chromium.sheet)).toFixed(2)}× (aims: sheet ≤ 1,000 ms and ≤ 2× Chromium; first cards ≤ 1,500 ms)`);
}

if (journeyRounds > 0) await journey(journeyRounds);

/** The older journey: first opens of several recipes, then reopens, over the whole library listed. */
async function journey(rounds: number) {
  const opens = 5;
  const reopens = 5;
  const call = `benchJourney(${count}, ${opens}, ${reopens}, false)`;
  const journeyPage = await journeyProbe();
  const on = await startDisplay();
  const chromium = await chromiumJourneys(count, photoBytes);
  const runs: Record<Engine, JourneyRun[]> = { Chromium: [], window: [] };
  try {
    await seedWindowHome(on, journeyPage, count, photoBytes);
    for (let round = 0; round < rounds; round++) {
      for (const engine of round % 2 === 0 ? (["window", "Chromium"] as const) : (["Chromium", "window"] as const)) {
        try {
          const copy = engine === "window" ? copyHome(on) : undefined;
          try {
            const run = copy ? await windowJourney(copy.display, journeyPage, call) : await chromium.journey(call);
            runs[engine].push(run);
            console.log(`journey round ${round + 1}, ${engine}: first opens ${run.firstOpens.map(ms).join(", ")}; reopens ${run.reopened.map(ms).join(", ")} (load ${machineLoad()})`);
          } finally {
            copy?.remove();
          }
        } catch (error) {
          console.log(`journey round ${round + 1}, ${engine}: FAILED, ${error instanceof Error ? error.message.split("\n")[0] : String(error)}`);
        }
      }
    }
  } finally {
    await chromium.close();
    await on.stop();
  }
  for (const engine of ["window", "Chromium"] as const) {
    const later = runs[engine].flatMap((run) => run.firstOpens.slice(1));
    const reopened = runs[engine].flatMap((run) => run.reopened);
    if (reopened.length === 0) continue;
    console.log(
      `journey, ${engine}: first open of each later recipe median ${ms(median(later))}, p95 ${ms(p95(later))}; ` +
        `reopen median ${ms(median(reopened))}, p95 ${ms(p95(reopened))} over ${reopened.length} (aim: p95 ≤ 150 ms in the window)`,
    );
  }
}
