// Starts of the program (or of Chromium) on a library written once, each on a
// fresh copy of the home (or profile) it was written in: the journey of
// bench/library-journey/page.ts, and the memory once it ended.
import { cpSync, lstatSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, renderingOf, scriptFile, type Display } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { bareWindowMemory, settledTreeMemory, treeMemory, type TreeMemory } from "./processMemory";

export interface Journey {
  readonly steps: Record<string, number> & { readonly drawnAt: number };
  readonly libraryShownAt: number;
  readonly indexedAt?: number;
  readonly firstOpens: number[];
  /** Where each first open's time went (ms from the click), see the page's `watchSheetSteps`. */
  readonly firstOpenSteps?: Array<Record<string, number>>;
  readonly reopened: number[];
  readonly keystrokeMedian?: number;
  readonly keystrokeP95?: number;
  readonly keystrokes?: number;
  readonly scrollMs?: number;
  readonly slowFrames?: number;
  readonly longestFrameGap?: number;
  /** Seconds in which the page got no frame (the window drew nothing until input). */
  readonly stalls: number;
}

export interface JourneyRun extends Journey {
  /** Process start (or browser launch) to the first cards drawn. */
  readonly firstCardsMs: number;
  readonly rendering?: string;
  readonly memory?: TreeMemory;
}

export const journeyProbe = () => buildProbeWithPage(path.resolve(import.meta.dirname, "library-journey"), "library-journey", true, true);

const runScript = (display: Display, call: string) =>
  scriptFile(
    display,
    `(async () => {
      while (!window.benchJourney) await new Promise((resolve) => setTimeout(resolve, 20));
      let result;
      try {
        result = await window.${call};
      } catch (error) {
        result = { benchFailed: String(error) + " " + String(error && error.stack) };
      }
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://result", payload: result });
    })();`,
  );

async function once<T>(display: Display, probe: string, call: string, options: { env?: Record<string, string>; args?: string[]; timeoutMs: number; settle?: boolean }) {
  const startedAt = Date.now();
  const program = launch({ ...display, env: { ...display.env, ...options.env } }, probe, ["--script", runScript(display, call), ...(options.args ?? [])]);
  try {
    const result = (await program.waitForEvent("bench://result", options.timeoutMs)) as T & { benchFailed?: string };
    if (result?.benchFailed) throw new Error(`the journey failed in the window: ${result.benchFailed}`);
    const memory = options.settle ? await settledTreeMemory(program.child.pid!) : treeMemory(program.child.pid!);
    return { result, startedAt, rendering: renderingOf(program), memory };
  } finally {
    await program.stop();
  }
}

/** Writes the library in the display's home, in one start of the program. */
export async function seedWindowHome(display: Display, probe: string, count: number, photoBytes: number): Promise<void> {
  await once(display, probe, `benchSeedLibrary(${count}, ${photoBytes})`, { timeoutMs: 3_600_000 });
}

/** A copy of the display's home, for one cold start; removed by the returned function. */
/** Sockets (a session's accessibility bus) belong to the start that made them. */
const notSocket = (file: string) => !lstatSync(file).isSocket();

export const copyHome = (display: Display): { display: Display; remove: () => void } => {
  const home = mkdtempSync(path.join(os.tmpdir(), "morvel-journey-home-"));
  cpSync(display.home, home, { recursive: true, filter: notSocket });
  const env = { ...display.env, HOME: home, XDG_DATA_HOME: path.join(home, ".local/share"), XDG_CONFIG_HOME: path.join(home, ".config"), XDG_CACHE_HOME: path.join(home, ".cache") };
  return { display: { ...display, env, home }, remove: () => rmSync(home, { recursive: true, force: true }) };
};

/** One start of the window on `display`'s home, running the journey. */
export async function windowJourney(
  display: Display,
  probe: string,
  call: string,
  options: { env?: Record<string, string>; args?: string[] } = {},
): Promise<JourneyRun> {
  const { result, startedAt, rendering, memory } = await once<Journey>(display, probe, call, { ...options, timeoutMs: 1_800_000 });
  return { ...result, firstCardsMs: result.steps.drawnAt - startedAt, ...(rendering ? { rendering } : {}), memory };
}

export const median = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)] ?? NaN;
export const p95 = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))] ?? NaN;
export const machineLoad = () => os.loadavg().map((l) => l.toFixed(1)).join(" / ");

/** The journey's page served for Chromium on one address for the whole run, so every profile copy finds its library. */
export async function chromiumJourneys(count: number, photoBytes: number) {
  const { serveAppPage } = await import("../tests/e2e/appPageServer");
  const { keepRelayLocal, launchAppProfile } = await import("../tests/e2e/appBrowser");
  const served = await serveAppPage(path.resolve(import.meta.dirname, "library-journey"));
  const profile = mkdtempSync(path.join(os.tmpdir(), "morvel-journey-chromium-"));
  const start = async <T,>(at: string, call: string) => {
    const startedAt = Date.now();
    const context = await launchAppProfile(at);
    try {
      await keepRelayLocal(context);
      const page = context.pages()[0] ?? (await context.newPage());
      await page.goto(`${served.origin}/recipes`);
      await page.waitForFunction(() => "benchJourney" in window);
      return { result: (await page.evaluate(call)) as T, startedAt };
    } finally {
      await context.close();
    }
  };
  await start(profile, `benchSeedLibrary(${count}, ${photoBytes})`);
  return {
    /** One start of Chromium on a fresh copy of the profile, running the journey. */
    async journey(call: string): Promise<JourneyRun> {
      const copy = mkdtempSync(path.join(os.tmpdir(), "morvel-journey-chromium-copy-"));
      cpSync(profile, copy, { recursive: true, filter: notSocket });
      try {
        const { result, startedAt } = await start<Journey>(copy, call);
        return { ...result, firstCardsMs: result.steps.drawnAt - startedAt };
      } finally {
        rmSync(copy, { recursive: true, force: true });
      }
    },
    async close() {
      await served.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * One start of the window on `display`'s home until search is complete, with
 * the program's memory once settled and a bare window's after it.
 */
export async function windowIndexed(display: Display, probe: string, count: number) {
  const { result, startedAt, rendering, memory } = await once<{ steps: { drawnAt: number }; libraryShownAt: number; indexedAt: number; blockMs: number }>(
    display, probe, `benchIndexed(${count})`, { timeoutMs: 3_600_000, settle: true },
  );
  const { breakdown: _, ...bare } = await bareWindowMemory(display);
  return {
    rendering,
    firstCardsMs: result.steps.drawnAt - startedAt,
    libraryShownMs: result.libraryShownAt - startedAt,
    indexedMs: result.indexedAt - startedAt,
    blockMs: result.blockMs,
    memory,
    bare,
  };
}
