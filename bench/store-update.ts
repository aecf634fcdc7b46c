/**
 * The time from an `update` of one cell to the patched rows of a subscribed
 * query over 1,000 rows, through the shared database worker in headless
 * Chromium (origin-private pool) and inside the real desktop shell under
 * Xvfb (its database file store), after a warm-up.
 * Run: npx tsx bench/store-update.ts
 */
import path from "node:path";
import { chromium } from "playwright-core";
import { launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { serveFixturePage } from "../tests/e2e/pageServer";

interface Figures {
  readonly median: number;
  readonly p90: number;
  readonly rows: number;
}
const rowCount = 1000;
const warmUp = 20;
const samples = 101;
const report = (where: string, result: Figures) =>
  console.log(
    `${where}: update of one cell to patched rows over ${result.rows} rows: ` +
      `median ${result.median.toFixed(2)} ms, p90 ${result.p90.toFixed(2)} ms (aim: under 30 ms)`,
  );

const fixture = path.resolve(import.meta.dirname, "store-update");
const served = await serveFixturePage(fixture);

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const result = await page.evaluate(
    ([r, w, s]) =>
      (window as unknown as { benchUpdate: (r: number, w: number, s: number) => Promise<Figures> }).benchUpdate(r, w, s),
    [rowCount, warmUp, samples] as const,
  );
  report("Chromium, origin-private pool", result);
} finally {
  await browser.close();
  await served.close();
}

const probe = await buildProbeWithPage(fixture, "store-update");
const display = await startDisplay();
try {
  const script = scriptFile(
    display,
    `(async () => {
      while (!window.benchUpdate) await new Promise((resolve) => setTimeout(resolve, 20));
      const result = await window.benchUpdate(${rowCount}, ${warmUp}, ${samples});
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://update", payload: result });
    })();`,
  );
  const program = launch(display, probe, ["--script", script]);
  try {
    report("Desktop shell, database file store", (await program.waitForEvent("bench://update", 300_000)) as Figures);
  } finally {
    await program.stop();
  }
} finally {
  await display.stop();
}
