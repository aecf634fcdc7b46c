/**
 * The recipe search over 10,000 generated recipes in a real page, with the
 * store's worker on its own thread: in headless Chromium and in the desktop
 * shell's web view under Xvfb. Prints the time to build the index from the
 * feed and the longest the page was blocked meanwhile, the median and 95th
 * percentile of a search, and the time from a title change to the index
 * finding the new title.
 * Run: npx tsx bench/search-browser.ts [count]
 */
import path from "node:path";
import { chromium } from "playwright-core";
import { launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { serveFixturePage } from "../tests/e2e/pageServer";

interface Figures {
  readonly count: number;
  readonly buildMs: number;
  readonly buildBlockMs: number;
  readonly searchMedian: number;
  readonly searchP95: number;
  readonly changeMedian: number;
  readonly changeBlockMs: number;
}
const count = Number(process.argv[2] ?? 10_000);
const report = (where: string, f: Figures) => {
  console.log(`${where}, ${f.count} recipes:`);
  console.log(`  index built from the feed: ${f.buildMs.toFixed(0)} ms, page blocked at most ${f.buildBlockMs.toFixed(1)} ms (aim: 50 ms)`);
  console.log(`  search: median ${f.searchMedian.toFixed(3)} ms, p95 ${f.searchP95.toFixed(3)} ms (aim: median under 1 ms)`);
  console.log(`  title change to new title found: median ${f.changeMedian.toFixed(0)} ms, page blocked at most ${f.changeBlockMs.toFixed(1)} ms`);
};

const fixture = path.resolve(import.meta.dirname, "search-browser");
const served = await serveFixturePage(fixture);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
  await page.goto(`${served.origin}/index.html`);
  const result = await page.evaluate(
    (n) => (window as unknown as { benchSearch: (n: number) => Promise<Figures> }).benchSearch(n),
    count,
  );
  report("Chromium", result);
} finally {
  await browser.close();
  await served.close();
}

const probe = await buildProbeWithPage(fixture, "search-browser");
const display = await startDisplay();
try {
  const script = scriptFile(
    display,
    `(async () => {
      while (!window.benchSearch) await new Promise((resolve) => setTimeout(resolve, 20));
      const result = await window.benchSearch(${count});
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://search", payload: result });
    })();`,
  );
  const program = launch(display, probe, ["--script", script]);
  try {
    report("Desktop shell (WebKitGTK)", (await program.waitForEvent("bench://search", 600_000)) as Figures);
  } finally {
    await program.stop();
  }
} finally {
  await display.stop();
}
