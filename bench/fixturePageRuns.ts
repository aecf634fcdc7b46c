/**
 * Runs a benchmark a fixture page exposes as a global function, once in
 * headless Chromium and once in the desktop shell's web view under Xvfb.
 */
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { chromium, type Page } from "playwright-core";
import { launch, renderingOf, scriptFile, startDisplay, type Display } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { serveAppPage } from "../tests/e2e/appPageServer";
import { serveFixturePage } from "../tests/e2e/pageServer";
import { bareWindowMemory, settledTreeMemory, treeBreakdown, treeMemory, type ProcessMemory, type TreeMemory } from "./processMemory";
import { longestTasks, printLongestTasks, printTraceSummary, summarizeTrace } from "./traceSummary";
import { inspectorServer, profileWindowPage } from "./windowProfile";

const traceCategories = [
  "toplevel",
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8.execute",
  "v8",
  "disabled-by-default-v8.cpu_profiler",
];

/** Lets the page start and stop a trace around the part it wants seen (`window.benchTrace`). */
const exposeTracing = async (page: Page, traceFile: string) => {
  const cdp = await page.context().newCDPSession(page);
  let events: unknown[] = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  await page.exposeFunction("benchTrace", async (step: "start" | "stop") => {
    if (step === "start") {
      events = [];
      await cdp.send("Tracing.start", { traceConfig: { includedCategories: traceCategories }, transferMode: "ReportEvents" });
      return;
    }
    const complete = new Promise<void>((resolve) => cdp.once("Tracing.tracingComplete", () => resolve()));
    await cdp.send("Tracing.end");
    await complete;
    await writeFile(traceFile, JSON.stringify({ traceEvents: events }));
    const traced = events as Parameters<typeof summarizeTrace>[0];
    printTraceSummary(summarizeTrace(traced, 25), 4);
    printLongestTasks(longestTasks(traced, /CrRendererMain/, 5));
  });
};

export interface FixtureBench {
  /** The fixture folder under bench/ and the name of its page's global function. */
  readonly fixture: string;
  readonly run: string;
  readonly args: ReadonlyArray<number>;
  readonly shellTimeoutMs: number;
  /** In the window: more environment for the program, and more arguments for the probe (a way of drawing, say). */
  readonly windowEnv?: Readonly<Record<string, string>>;
  readonly windowArgs?: ReadonlyArray<string>;
  /** Built with the application's build settings (React, styles). */
  readonly withAppConfig?: boolean;
  /** In the window: its processes' memory once the result came, and a bare window's after it. */
  readonly measureMemory?: boolean;
  /**
   * In the window: the script engine logs each collection (JSC_logGC), and the
   * size each heap (the page's, each worker's) kept after its last one is noted.
   */
  readonly logCollections?: boolean;
  /**
   * In the window: once the result came (and the memory was measured), the
   * program is started again on the same data and run once more: a library
   * opened as a user opens it, not one just written by the same page. Its
   * result and memory come as `startedAgain`.
   */
  readonly reopen?: boolean;
  /**
   * In Chromium: a performance trace with the script sampler on every thread,
   * written to this file, of what the page runs between its calls
   * `benchTrace("start")` and `benchTrace("stop")`; summed up once written.
   */
  readonly traceFile?: string;
}

export interface WindowMemory {
  /** How the window drew, as the program chose it ("cpu (no GPU device)"). */
  readonly rendering?: string;
  /** Right after the result came. */
  readonly windowMemoryAtOnce?: TreeMemory;
  /** Once it stopped falling (`settledTreeMemory`); the bare window's likewise. */
  readonly windowMemory?: TreeMemory & { readonly afterMs: number };
  readonly bareMemory?: TreeMemory;
  /** Each process by kind of memory. */
  readonly windowBreakdown?: ReadonlyArray<ProcessMemory>;
  readonly bareBreakdown?: ReadonlyArray<ProcessMemory>;
  /** Each script heap's size after its last collection and the largest after any, by heap. */
  readonly lastCollections?: ReadonlyMap<string, { readonly lastMiB: number; readonly largestMiB: number }>;
  /** The window's memory soon after each `bench://stage` event the page sent, named by its payload. */
  readonly stages?: ReadonlyArray<{ readonly stage: string; readonly memory: TreeMemory; readonly breakdown: ReadonlyArray<ProcessMemory> }>;
}

export interface Reopened<T> {
  readonly startedAgain?: T & WindowMemory;
}

const fixtureName = (fixture: string) => path.basename(fixture);

/**
 * Opens a fixture page in headless Chromium with a profile on disk: a fresh
 * browser context would keep the origin's files in memory, which no user's
 * browser does.
 */
export async function withChromiumPage<T>(
  fixtureDir: string,
  use: (page: Page) => Promise<T>,
  { withAppConfig = false, traceFile }: { readonly withAppConfig?: boolean; readonly traceFile?: string | undefined } = {},
): Promise<T> {
  const served = await (withAppConfig ? serveAppPage : serveFixturePage)(fixtureDir);
  const profile = await mkdtemp(path.join(os.tmpdir(), "morvel-bench-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox"],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    if (traceFile) await exposeTracing(page, traceFile);
    await page.goto(`${served.origin}/index.html`);
    return await use(page);
  } finally {
    await context.close();
    await served.close();
    await rm(profile, { recursive: true, force: true });
  }
}

/** `beforeRun` gets the page once it is loaded, before its function runs (to start a profile, say). */
export function runInChromium<T>(
  { fixture, run, args, withAppConfig, traceFile }: FixtureBench,
  beforeRun?: (page: Page) => Promise<void>,
): Promise<T> {
  return withChromiumPage(
    path.resolve(import.meta.dirname, fixture),
    async (page) => {
      await beforeRun?.(page);
      return (await page.evaluate(
        ([name, values]) => (window as unknown as Record<string, (...a: number[]) => Promise<unknown>>)[name]!(...values),
        [run, [...args]] as const,
      )) as T;
    },
    { withAppConfig, traceFile },
  );
}

/** One start of the program with the page's run; its memory measured as the bench asks. */
async function runProgramOnce<T>(
  { run, args, shellTimeoutMs, measureMemory, logCollections, windowEnv, windowArgs = [] }: FixtureBench,
  probe: string,
  started: Display,
): Promise<T & WindowMemory> {
  const env = { ...started.env, ...windowEnv, ...(logCollections ? { JSC_logGC: "1" } : {}) };
  const display = { ...started, env };
  const script = scriptFile(
    display,
    `(async () => {
      while (!window.${run}) await new Promise((resolve) => setTimeout(resolve, 20));
      let result;
      try {
        result = await window.${run}(${args.join(", ")});
      } catch (error) {
        result = { benchFailed: String(error) + " " + String(error && error.stack) };
      }
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://result", payload: result });
    })();`,
  );
  const program = launch(display, probe, ["--script", script, ...windowArgs]);
  try {
    // The shell's own messages are shown as they come; one saying the page process ended ends the run.
    const lastCollections = new Map<string, { lastMiB: number; largestMiB: number }>();
    let partial = "";
    let lastHeap: string | undefined;
    const pageDied = new Promise<never>((_, reject) => {
      program.child.stderr!.on("data", (d: Buffer) => {
        if (logCollections) {
          const lines = (partial + String(d)).split("\n");
          partial = lines.pop()!;
          const other = lines.filter((line) => {
            const heap = /\[GC<(0x[0-9a-f]+)>/.exec(line);
            // A collection's log may end on a line of its own: it is the heap's that logged last.
            if (heap) lastHeap = heap[1]!;
            const after = /=> (\d+)kb, .*END\]/.exec(line);
            if (after && lastHeap) {
              const kib = Number(after[1]);
              const seen = lastCollections.get(lastHeap);
              lastCollections.set(lastHeap, { lastMiB: kib / 1024, largestMiB: Math.max(kib / 1024, seen?.largestMiB ?? 0) });
            }
            return !heap && !after && !/^GC END!|^Requesting GC because/.test(line) && line.trim() !== "";
          });
          if (other.length > 0) process.stderr.write(`shell: ${other.join("\n")}\n`);
        } else process.stderr.write(`shell: ${d}`);
        if (/the page process/.test(String(d))) reject(new Error(`the benchmark's page process ended: ${String(d).trim()}`));
      });
    });
    // It may also end as the run is stopped, after the result came.
    pageDied.catch(() => undefined);
    // The page names the moments worth measuring; each is measured within a tenth of a second or so.
    const stages: Array<{ stage: string; memory: TreeMemory; breakdown: ProcessMemory[] }> = [];
    const stageWatch = measureMemory
      ? setInterval(() => {
          const named = program.events.filter((event) => event.name === "bench://stage");
          for (const event of named.slice(stages.length))
            stages.push({ stage: String(event.payload), memory: treeMemory(program.child.pid!), breakdown: treeBreakdown(program.child.pid!) });
        }, 100)
      : undefined;
    const result = (await Promise.race([program.waitForEvent("bench://result", shellTimeoutMs), pageDied]).finally(() => clearInterval(stageWatch))) as T;
    const failure = (result as { benchFailed?: string } | null)?.benchFailed;
    if (failure !== undefined) throw new Error(`the benchmark failed in the window: ${failure}`);
    const rendering = renderingOf(program);
    if (!measureMemory) return { ...result, rendering } as T & WindowMemory;
    const windowMemoryAtOnce = treeMemory(program.child.pid!);
    const windowMemory = await settledTreeMemory(program.child.pid!);
    const windowBreakdown = treeBreakdown(program.child.pid!);
    await program.stop();
    const { breakdown: bareBreakdown, ...bareMemory } = await bareWindowMemory(started);
    return { ...result, rendering, windowMemoryAtOnce, windowMemory, windowBreakdown, bareMemory, bareBreakdown, stages, ...(logCollections ? { lastCollections } : {}) };
  } finally {
    await program.stop();
  }
}

export async function runInDesktopShell<T>(bench: FixtureBench): Promise<T & WindowMemory & Reopened<T>> {
  const probe = await buildProbeWithPage(path.resolve(import.meta.dirname, bench.fixture), fixtureName(bench.fixture), bench.withAppConfig, true);
  // MORVEL_WINDOW_PROFILE=<port> samples the page's thread through WebKit's inspector (bench/windowProfile.ts).
  const profilePort = Number(process.env["MORVEL_WINDOW_PROFILE"] ?? 0);
  if (profilePort) process.env["WEBKIT_INSPECTOR_HTTP_SERVER"] = inspectorServer(profilePort);
  const display = await startDisplay();
  const profileFile = path.join(os.tmpdir(), `morvel-window-profile-${fixtureName(bench.fixture)}-${Date.now()}.json`);
  const profile = profilePort ? profileWindowPage(profilePort, profileFile) : undefined;
  try {
    const first = await runProgramOnce<T>(bench, probe, display);
    return bench.reopen ? { ...first, startedAgain: await runProgramOnce<T>(bench, probe, display) } : first;
  } finally {
    if (profile) {
      const rounds = await profile.stop();
      console.error(`The window's page thread, ${rounds.length} rounds of samples by function, written to ${profileFile}`);
    }
    await display.stop();
  }
}
