// Start-up of the application as shipped (the page the program embeds) in the
// desktop window under Xvfb, with 1,000 recipes in the store, beside a bare
// GTK3 + WebKitGTK window (bench/bare-window) started on the same display,
// alternating:
//   npx tsx bench/frame-startup.ts [recipes] [starts]
// The library is written once by a bench page; then every round starts the
// program cold, on a fresh copy of that home, and warm, once more on the same
// copy, and the same for headless Chromium on copies of a profile holding the
// same library. A script run before the page's own (bench/frame-startup/
// watchFirstFrame.ts) reports when the first recipe cards are drawn.
// - process start to the first recipe cards drawn (real cards, not placeholders), cold and warm;
// - browser launch and navigation to the first recipe cards drawn in Chromium, cold and warm;
// - process start to the page's first script, beside the bare window's first script;
// - memory at rest with an empty library (RSS and PSS summed over the program and its
//   web processes), beside the bare window's;
// - the size of the page's entry script, as built for the program.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { build } from "vite";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { PROBE, ROOT, launch, renderingOf, scriptFile, sleep, startDisplay, type Display } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { keepRelayLocal, launchAppProfile } from "../tests/e2e/appBrowser";
import { serveBuiltFolder } from "../tests/e2e/pageServer";
import { bareWindowBinary, treeMemory, type TreeMemory } from "./processMemory";

const args = process.argv.slice(2);
const recipes = Number(args[0] ?? 1000);
const STARTS = Number(args[1] ?? 5);
const restMs = 8000;
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(", ");
const mib = (value: number) => `${value.toFixed(0)} MiB`;

const bareWindow = bareWindowBinary();

/** Starts the bare window, waits for its first script, optionally looks at it, and ends it. */
const startBare = async <T,>(display: Display, atRest?: (pid: number) => Promise<T>) => {
  const startedAt = Date.now();
  const child = spawn(bareWindow, [], { env: display.env, stdio: ["ignore", "pipe", "ignore"] });
  try {
    const line = await new Promise<string>((resolve, reject) => {
      createInterface({ input: child.stdout! }).on("line", (l) => l.startsWith("title ") && resolve(l));
      child.once("exit", () => reject(new Error("the bare window ended before its first script")));
    });
    const firstScriptMs = Number(line.split(" ")[1]) - startedAt;
    return { firstScriptMs, atRest: atRest ? await atRest(child.pid!) : undefined };
  } finally {
    child.kill();
  }
};
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)]!;

/** The entry script of the page as the program embeds it. */
const entryScriptSize = async () => {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-entry-"));
  try {
    await build({ configFile: path.join(ROOT, "vite.config.ts"), logLevel: "error", build: { outDir, emptyOutDir: true } });
    const html = fs.readFileSync(path.join(outDir, "index.html"), "utf8");
    const entry = /<script type="module"[^>]*src="\/([^"]+)"/.exec(html)?.[1];
    if (!entry) throw new Error("no entry script in the built page");
    const bytes = fs.readFileSync(path.join(outDir, entry));
    return { name: entry, size: bytes.length, gzipped: gzipSync(bytes).length };
  } finally {
    fs.rmSync(outDir, { recursive: true, force: true });
  }
};

/** The watch on the first cards, as one script to run before the page's own. */
const watchScript = async () => {
  const built = (await build({
    configFile: false,
    logLevel: "error",
    build: { write: false, minify: true, lib: { entry: path.join(import.meta.dirname, "frame-startup/watchFirstFrame.ts"), formats: ["iife"], name: "benchWatch" } },
  })) as Array<{ output: Array<{ type: string; code?: string }> }> | { output: Array<{ type: string; code?: string }> };
  const chunk = (Array.isArray(built) ? built[0]! : built).output.find((item) => item.type === "chunk");
  if (!chunk?.code) throw new Error("the watch script did not build");
  return chunk.code;
};

/** A fresh copy of a folder, removed with the returned function. */
const copyOf = (folder: string, prefix: string) => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  fs.cpSync(folder, copy, { recursive: true, filter: (file) => !fs.lstatSync(file).isSocket() });
  return copy;
};
const withHome = (display: Display, home: string): Display => ({
  ...display,
  home,
  env: { ...display.env, HOME: home, XDG_DATA_HOME: path.join(home, ".local/share"), XDG_CONFIG_HOME: path.join(home, ".config"), XDG_CACHE_HOME: path.join(home, ".cache") },
});

// No relay here: a closed local port keeps the page's sync off the network.
process.env.VITE_MORVEL_RELAY_URL = "ws://127.0.0.1:9/";
if (!fs.existsSync(PROBE)) throw new Error(`${PROBE} is missing: run bash scripts/build.sh first`);
const watch = await watchScript();
const seeder = await buildProbeWithPage(path.join(ROOT, "bench/frame-startup"), "frame-startup", true, true);
const display = await startDisplay();
const watchFile = scriptFile(display, watch);
try {
  const seed = scriptFile(
    display,
    `(async () => {
      while (!window.seedRecipes) await new Promise((r) => setTimeout(r, 20));
      const count = await window.seedRecipes(${recipes});
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://seeded", payload: count });
    })();`,
  );
  const seeding = launch(display, seeder, ["--script", seed], { dbus: false });
  try {
    const count = await seeding.waitForEvent("bench://seeded", 300_000);
    console.log(`store filled with ${count} recipes (8 ingredient lines and a tag each) by the bench page`);
  } finally {
    await seeding.stop();
  }

  // Chromium: the shipped page and the bench page that fills its store, served from one folder on
  // one address, so both reach the same origin's files in the profile.
  const shipped = path.join(ROOT, "dist/web");
  if (!fs.existsSync(path.join(shipped, "index.html"))) throw new Error(`${shipped} is missing: run bash scripts/build.sh first`);
  const both = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-startup-pages-"));
  const benchPage = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-startup-bench-"));
  await build({
    configFile: path.join(ROOT, "vite.config.ts"),
    root: path.join(import.meta.dirname, "frame-startup"),
    logLevel: "error",
    build: { outDir: benchPage, emptyOutDir: true, rollupOptions: { input: path.join(import.meta.dirname, "frame-startup/index.html") } },
  });
  fs.cpSync(shipped, both, { recursive: true });
  fs.cpSync(path.join(benchPage, "assets"), path.join(both, "assets"), { recursive: true, force: false });
  fs.copyFileSync(path.join(benchPage, "index.html"), path.join(both, "seed.html"));
  fs.rmSync(benchPage, { recursive: true, force: true });
  const pages = await serveBuiltFolder(both, true);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-startup-chromium-"));
  const openChromium = async (at: string) => {
    const context = await launchAppProfile(at);
    await keepRelayLocal(context);
    await context.addInitScript({ content: watch });
    return { context, page: context.pages()[0] ?? (await context.newPage()) };
  };
  {
    const { context, page } = await openChromium(profile);
    await page.goto(`${pages.origin}/seed.html`);
    await page.waitForFunction(() => "seedRecipes" in window);
    const count = await page.evaluate((n) => (window as unknown as { seedRecipes(n: number): Promise<number> }).seedRecipes(n), recipes);
    console.log(`Chromium's store filled with ${count} recipes`);
    await context.close();
  }

  interface Runs {
    drawn: number[];
    firstScript: number[];
    stepTimes: Record<string, number[]>;
  }
  const runsOf = (): Runs => ({ drawn: [], firstScript: [], stepTimes: {} });
  const runs = { cold: runsOf(), warm: runsOf() };
  const chromiumRuns = { cold: runsOf(), warm: runsOf() };
  let rendering: string | undefined;
  const startOnce = async (on: Display, into: Runs) => {
    const startedAt = Date.now();
    const running = launch(on, PROBE, ["--start-script", watchFile], { dbus: false });
    try {
      const started = (await running.waitForEvent("morvel://page-started", 60_000)) as { firstScriptAt: number };
      const recipesDrawn = (await running.waitForEvent("bench://recipes-drawn", 120_000)) as Record<string, number> & { drawnAt: number };
      for (const [step, at] of Object.entries(recipesDrawn)) (into.stepTimes[step] ??= []).push(Math.round(at - startedAt));
      into.firstScript.push(started.firstScriptAt - startedAt);
      into.drawn.push(Math.round(recipesDrawn.drawnAt - startedAt));
      rendering ??= renderingOf(running);
    } finally {
      await running.stop();
    }
  };
  // `drawn` from the browser's launch, `firstScript` unused; the steps from navigation.
  const startChromium = async (at: string, into: Runs) => {
    const startedAt = Date.now();
    const { context, page } = await openChromium(at);
    try {
      await page.goto(`${pages.origin}/recipes`);
      const steps = (await (await page.waitForFunction(() => (window as unknown as { startupSteps?: unknown }).startupSteps, undefined, { timeout: 120_000 })).jsonValue()) as Record<string, number> & { drawnAt: number };
      const navigatedAt = await page.evaluate(() => performance.timeOrigin);
      into.drawn.push(Math.round(steps.drawnAt - startedAt));
      into.firstScript.push(Math.round(steps.drawnAt - navigatedAt));
      for (const [step, time] of Object.entries(steps)) (into.stepTimes[step] ??= []).push(Math.round(time - navigatedAt));
    } finally {
      await context.close();
    }
  };
  const bare: number[] = [];
  const loads: string[] = [];
  for (let i = 0; i < STARTS; i++) {
    bare.push((await startBare(display)).firstScriptMs);
    const home = copyOf(display.home, "morvel-startup-home-");
    try {
      await startOnce(withHome(display, home), runs.cold);
      await startOnce(withHome(display, home), runs.warm);
    } finally {
      fs.rmSync(home, { recursive: true, force: true });
    }
    const browserProfile = copyOf(profile, "morvel-startup-chromium-copy-");
    try {
      await startChromium(browserProfile, chromiumRuns.cold);
      await startChromium(browserProfile, chromiumRuns.warm);
    } finally {
      fs.rmSync(browserProfile, { recursive: true, force: true });
    }
    loads.push(os.loadavg()[0]!.toFixed(1));
  }
  await pages.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(`load ${load()} (1-minute load after each round: ${loads.join(", ")}); the window drew: ${rendering ?? "not said"}`);
  const order = ["workerMade", "workerFirstAnswer", "firstQueryRows", "layoutShown", "cardsInDocument", "drawnAt"];
  for (const kind of ["cold", "warm"] as const) {
    const { drawn, firstScript, stepTimes } = runs[kind];
    const what = kind === "cold" ? "cold (a fresh copy of the home)" : "warm (started again on the same home)";
    console.log(`${what}: process start to the first recipe cards drawn: median ${median(drawn)} ms over ${STARTS} starts (${drawn.join(", ")} ms; aim: ≤ 1500 ms)`);
    console.log(
      `  process start to the page's first script: median ${median(firstScript)} ms (${firstScript.join(", ")} ms), ` +
        `bare window ${median(bare)} ms (${bare.join(", ")} ms) = ${(median(firstScript) / median(bare)).toFixed(2)}× (aim: ≤ 1.1×)`,
    );
    console.log(`  steps from process start (medians): ` + order.filter((step) => stepTimes[step]).map((step) => `${step} ${median(stepTimes[step]!)} ms`).join(", "));
    const chromium = chromiumRuns[kind];
    console.log(
      `  Chromium ${kind}: browser launch to the first recipe cards drawn: median ${median(chromium.drawn)} ms (${chromium.drawn.join(", ")} ms); ` +
        `navigation to them: median ${median(chromium.firstScript)} ms (${chromium.firstScript.join(", ")} ms); steps from navigation (medians): ` +
        order.filter((step) => chromium.stepTimes[step]).map((step) => `${step} ${median(chromium.stepTimes[step]!)} ms`).join(", "),
    );
  }
} finally {
  await display.stop();
}

// Memory at rest with an empty library: a fresh home, the window left alone for a while.
const empty = await startDisplay();
try {
  const rows: Array<{ morvel: TreeMemory; bare: TreeMemory }> = [];
  for (let i = 0; i < 2; i++) {
    const bareRun = await startBare(empty, async (pid) => {
      await sleep(restMs);
      return treeMemory(pid);
    });
    const program = launch(empty, PROBE, [], { dbus: false });
    try {
      await program.waitForEvent("morvel://page-started", 30_000);
      await sleep(restMs);
      rows.push({ morvel: treeMemory(program.child.pid!), bare: bareRun.atRest! });
    } finally {
      await program.stop();
    }
  }
  console.log(`load ${load()}`);
  for (const { morvel, bare: b } of rows)
    console.log(
      `memory at rest, empty library: Morvel RSS ${mib(morvel.rssMiB)} (PSS ${mib(morvel.pssMiB)}) in ${morvel.processes} processes, ` +
        `bare window RSS ${mib(b.rssMiB)} (PSS ${mib(b.pssMiB)}) = ${(morvel.rssMiB / b.rssMiB).toFixed(2)}× RSS, ` +
        `${(morvel.pssMiB / b.pssMiB).toFixed(2)}× PSS (aim: ≤ 1.2×)`,
    );
} finally {
  await empty.stop();
}
const entry = await entryScriptSize();
console.log(`entry script ${entry.name}: ${(entry.size / 1024).toFixed(0)} KiB, ${(entry.gzipped / 1024).toFixed(0)} KiB gzipped`);
