/**
 * Importing an export archive of generated recipes, each with a photo, through the
 * application page's own engine and worker while its recipes screen is shown: in
 * headless Chromium and in the desktop shell's web view under Xvfb. Prints the
 * time until every recipe and picture is in the database (counted there through
 * the store's own query, not taken from the import's promise), until the library
 * shows them all, the longest the page was blocked, and the longest stretch
 * without progress.
 * Run: npx tsx bench/import.ts [count] [photo bytes, 0 for none] [chromium|shell|both] [--in-memory] [--trace=file]
 * Chromium runs on a profile folder on disk, as a user's browser does;
 * --in-memory runs it in a fresh context instead, whose origin-private files
 * are kept in memory (every write a round trip to the browser's process). --trace records a Chromium performance trace of the import with
 * the script sampler on every thread, written to the file and summed up.
 */
import { mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { keepRelayLocal, launchAppBrowser, launchAppProfile } from "../tests/e2e/appBrowser";
import { serveAppPage } from "../tests/e2e/appPageServer";
import { printTraceSummary, summarizeTrace } from "./traceSummary";

interface Figures {
  readonly count: number;
  readonly photoKB: number;
  readonly archiveMB: number;
  readonly imported: number;
  readonly failed: number;
  readonly importMs: number;
  readonly storedMs: number | null;
  readonly stored: number;
  readonly shownMs: number | null;
  readonly shownWithPicture: number;
  readonly blockMs: number;
  readonly reports: number;
  readonly longestReportGap: number;
  readonly countRounds: number;
  readonly longestCountMs: number;
  readonly lastCountMs: number;
  readonly idleCountMs: number;
}

const flags = process.argv.slice(2).filter((arg) => arg.startsWith("--"));
const positional = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const count = Number(positional[0] ?? 1000);
const photoBytes = Number(positional[1] ?? 150 * 1024);
const onDisk = !flags.includes("--in-memory");
const traceFile = flags.find((flag) => flag.startsWith("--trace="))?.slice("--trace=".length);
const fixture = path.resolve(import.meta.dirname, "import-browser");
const load = () => `load ${os.loadavg().map((value) => value.toFixed(1)).join(" ")} on ${os.cpus().length} cores`;

const seconds = (ms: number) => `${(ms / 1000).toFixed(1)} s`;
const report = (where: string, f: Figures) => {
  console.log(`${where}, ${load()}: ${f.imported} of ${f.count} recipes imported (${f.failed} failed), ${f.photoKB} KB photo each, archive ${f.archiveMB} MB`);
  const picture = f.photoKB > 0 ? " with its picture" : "";
  const stored =
    f.storedMs === null
      ? `${f.stored} recipes${picture} in the database 2 minutes after the import's promise`
      : `every recipe${picture} in the database after ${seconds(f.storedMs)}`;
  const shown =
    f.shownMs === null
      ? `${f.shownWithPicture} in the library 2 minutes after the import's promise`
      : `every recipe${picture} in the library after ${seconds(f.shownMs)}`;
  console.log(`  counted in the database: ${stored} (aim: 60 s in the window, 45 s in Chromium)`);
  console.log(`  ${shown}; the import's promise after ${seconds(f.importMs)}`);
  console.log(`  page blocked at most ${f.blockMs.toFixed(0)} ms (aim: 100 ms); ${f.reports} progress reports, at most ${f.longestReportGap.toFixed(0)} ms apart`);
  console.log(`  the database counted ${f.countRounds} times; a count answered in at most ${f.longestCountMs.toFixed(0)} ms, the last in ${f.lastCountMs.toFixed(0)} ms; ` +
    `afterwards, with nothing else asked of the store, in ${f.idleCountMs.toFixed(0)} ms (median of 3)`);
};

const traceCategories = [
  "toplevel",
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8.execute",
  "disabled-by-default-v8.cpu_profiler",
];

const runImport = async (page: Page, origin: string) => {
  await page.goto(`${origin}/recipes`);
  await page.waitForFunction(() => "benchImport" in window);
  return (await page.evaluate(
    ([n, bytes]) => (window as unknown as { benchImport: (n: number, b: number) => Promise<Figures> }).benchImport(n, bytes),
    [count, photoBytes] as const,
  )) as Figures;
};

const inChromium = async (): Promise<Figures> => {
  const served = await serveAppPage(fixture);
  try {
    if (onDisk) {
      const profile = await mkdtemp(path.join(os.tmpdir(), "morvel-bench-import-"));
      const context = await launchAppProfile(profile, { viewport: { width: 1200, height: 800 } });
      try {
        await keepRelayLocal(context);
        const page = context.pages()[0] ?? (await context.newPage());
        if (!traceFile) return await runImport(page, served.origin);
        const cdp = await context.newCDPSession(page);
        return await tracedWith(cdp, () => runImport(page, served.origin));
      } finally {
        await context.close();
        await rm(profile, { recursive: true, force: true });
      }
    }
    const browser = await launchAppBrowser();
    try {
      const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
      await keepRelayLocal(context);
      const page = await context.newPage();
      if (!traceFile) return await runImport(page, served.origin);
      await browser.startTracing(page, { path: traceFile, categories: traceCategories });
      const figures = await runImport(page, served.origin);
      await browser.stopTracing();
      await summarize();
      return figures;
    } finally {
      await browser.close();
    }
  } finally {
    await served.close();
  }
};

const summarize = async () => {
  const parsed = JSON.parse(await readFile(traceFile!, "utf8")) as { traceEvents: Parameters<typeof summarizeTrace>[0] };
  printTraceSummary(summarizeTrace(parsed.traceEvents, 25), 6);
};

/** A persistent context has no browser object to trace with; its page's session records the same trace. */
const tracedWith = async <T>(cdp: import("playwright-core").CDPSession, run: () => Promise<T>): Promise<T> => {
  const events: unknown[] = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  await cdp.send("Tracing.start", { traceConfig: { includedCategories: traceCategories }, transferMode: "ReportEvents" });
  const figures = await run();
  const done = new Promise<void>((resolve) => cdp.once("Tracing.tracingComplete", () => resolve()));
  await cdp.send("Tracing.end");
  await done;
  const { writeFile } = await import("node:fs/promises");
  await writeFile(traceFile!, JSON.stringify({ traceEvents: events }));
  await summarize();
  return figures;
};

const inDesktopShell = async (): Promise<Figures> => {
  const probe = await buildProbeWithPage(fixture, "import-browser", true, true);
  const display = await startDisplay();
  try {
    const script = scriptFile(
      display,
      `(async () => {
        while (!window.benchImport) await new Promise((resolve) => setTimeout(resolve, 20));
        const result = await window.benchImport(${count}, ${photoBytes});
        __MORVEL__.invoke("plugin:event|emit", { event: "bench://result", payload: result });
      })();`,
    );
    const program = launch(display, probe, ["--script", script]);
    try {
      return (await program.waitForEvent("bench://result", 900_000)) as Figures;
    } finally {
      await program.stop();
    }
  } finally {
    await display.stop();
  }
};

const where = positional[2] ?? "both";
if (where !== "shell") report(`Chromium${onDisk ? "" : ", files in memory"}`, await inChromium());
if (where !== "chromium") report("Desktop shell (WebKitGTK)", await inDesktopShell());
