/**
 * Importing an export archive of generated recipes, each with a photo, through the
 * application page's own engine and worker while its recipes screen is shown: in
 * headless Chromium and in the desktop shell's web view under Xvfb. Prints the
 * time until every recipe and picture is in the database (counted there through
 * the store's own query, not taken from the import's promise), until the library
 * shows them all, the longest the page was blocked, and the longest stretch
 * without progress.
 * Run: npx tsx bench/import.ts [count] [photo bytes, 0 for none] [chromium|shell|both]
 */
import os from "node:os";
import path from "node:path";
import { launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { keepRelayLocal, launchAppBrowser } from "../tests/e2e/appBrowser";
import { serveAppPage } from "../tests/e2e/appPageServer";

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
}

const count = Number(process.argv[2] ?? 1000);
const photoBytes = Number(process.argv[3] ?? 150 * 1024);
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
};

const inChromium = async (): Promise<Figures> => {
  const served = await serveAppPage(fixture);
  const browser = await launchAppBrowser();
  try {
    const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
    await keepRelayLocal(context);
    const page = await context.newPage();
    await page.goto(`${served.origin}/recipes`);
    await page.waitForFunction(() => "benchImport" in window);
    return (await page.evaluate(
      ([n, bytes]) => (window as unknown as { benchImport: (n: number, b: number) => Promise<Figures> }).benchImport(n, bytes),
      [count, photoBytes] as const,
    )) as Figures;
  } finally {
    await browser.close();
    await served.close();
  }
};

const inDesktopShell = async (): Promise<Figures> => {
  const probe = await buildProbeWithPage(fixture, "import-browser", true);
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

const where = process.argv[4] ?? "both";
if (where !== "shell") report("Chromium", await inChromium());
if (where !== "chromium") report("Desktop shell (WebKitGTK)", await inDesktopShell());
