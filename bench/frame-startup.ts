// Start-up of the application in the desktop window under Xvfb, with 1,000
// recipes in the store, beside a bare GTK3 + WebKitGTK window (bench/bare-window)
// started on the same display, alternating:
//   npx tsx bench/frame-startup.ts [recipes] [starts] [--against CHECKOUT]
// With --against, the same page of another checkout of the project (say, main
// before a change) is started too, alternating with this one on the same store.
// - process start to the first recipe cards drawn (real cards, not placeholders), median of 5;
// - the same page in headless Chromium on a profile with the same library, started in
//   the same rounds: browser launch and navigation to the first recipe cards drawn;
// - process start to the page's first script, beside the bare window's first script;
// - memory at rest with an empty library (RSS and PSS summed over the program and its
//   web processes), beside the bare window's;
// - the size of the page's entry script, as built for the program.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { build } from "vite";
import { execFileSync, spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { ROOT, launch, scriptFile, sleep, startDisplay, type Display } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";
import { keepRelayLocal, launchAppProfile } from "../tests/e2e/appBrowser";
import { serveAppPage } from "../tests/e2e/appPageServer";
import { bareWindowBinary, treeMemory, type TreeMemory } from "./processMemory";

const args = process.argv.slice(2);
const againstAt = args.indexOf("--against");
const against = againstAt >= 0 ? path.resolve(args.splice(againstAt, 2)[1] ?? "") : undefined;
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
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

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

// No relay here: a closed local port keeps the page's sync off the network.
process.env.VITE_MORVEL_RELAY_URL = "ws://127.0.0.1:9/";
/** The probe serving a checkout's start-up page, copied out of the shared build folder. */
const probeOf = async (checkout: string, name: string) => {
  const built = await buildProbeWithPage(path.join(checkout, "bench/frame-startup"), "frame-startup", true);
  const copy = path.join(os.tmpdir(), `morvel-frame-startup-${name}-${process.pid}`);
  fs.copyFileSync(built, copy);
  fs.chmodSync(copy, 0o755);
  return copy;
};
const baseline = against ? await probeOf(against, "against") : undefined;
const probe = await probeOf(ROOT, "this");
process.on("exit", () => [probe, baseline].forEach((file) => file && fs.rmSync(file, { force: true })));
const display = await startDisplay();
try {
  const seed = scriptFile(
    display,
    `(async () => {
      while (!window.seedRecipes) await new Promise((r) => setTimeout(r, 20));
      const count = await window.seedRecipes(${recipes});
      __MORVEL__.invoke("plugin:event|emit", { event: "bench://seeded", payload: count });
    })();`,
  );
  const seeding = launch(display, probe, ["--script", seed], { dbus: false });
  try {
    const count = await seeding.waitForEvent("bench://seeded", 300_000);
    console.log(`store filled with ${count} recipes (8 ingredient lines and a tag each)`);
  } finally {
    await seeding.stop();
  }

  // Chromium: the same page served on 127.0.0.1, its store in the profile's origin-private files.
  const served = await serveAppPage(path.join(import.meta.dirname, "frame-startup"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-startup-chromium-"));
  const openChromium = async () => {
    const context = await launchAppProfile(profile);
    await keepRelayLocal(context);
    return { context, page: context.pages()[0] ?? (await context.newPage()) };
  };
  {
    const { context, page } = await openChromium();
    await page.goto(`${served.origin}/recipes`);
    await page.waitForFunction(() => "seedRecipes" in window);
    const count = await page.evaluate((n) => (window as unknown as { seedRecipes(n: number): Promise<number> }).seedRecipes(n), recipes);
    console.log(`Chromium's store filled with ${count} recipes`);
    await context.close();
  }
  const chromiumRuns = { launched: [] as number[], navigated: [] as number[], stepTimes: {} as Record<string, number[]> };
  const startChromium = async () => {
    const startedAt = Date.now();
    const { context, page } = await openChromium();
    try {
      await page.goto(`${served.origin}/recipes`);
      const steps = (await (await page.waitForFunction(() => (window as unknown as { startupSteps?: unknown }).startupSteps, undefined, { timeout: 60_000 })).jsonValue()) as Record<string, number> & { drawnAt: number };
      const navigatedAt = await page.evaluate(() => performance.timeOrigin);
      chromiumRuns.launched.push(Math.round(steps.drawnAt - startedAt));
      chromiumRuns.navigated.push(Math.round(steps.drawnAt - navigatedAt));
      for (const [step, at] of Object.entries(steps)) (chromiumRuns.stepTimes[step] ??= []).push(Math.round(at - navigatedAt));
    } finally {
      await context.close();
    }
  };

  interface Runs {
    drawn: number[];
    firstScript: number[];
    stepTimes: Record<string, number[]>;
  }
  const runsOf = (): Runs => ({ drawn: [], firstScript: [], stepTimes: {} });
  const runs = runsOf();
  const baselineRuns = runsOf();
  const startOnce = async (program: string, into: Runs) => {
    const startedAt = Date.now();
    const running = launch(display, program, [], { dbus: false });
    try {
      const started = (await running.waitForEvent("morvel://page-started", 30_000)) as { firstScriptAt: number };
      const recipesDrawn = (await running.waitForEvent("bench://recipes-drawn", 60_000)) as Record<string, number> & {
        drawnAt: number;
      };
      for (const [step, at] of Object.entries(recipesDrawn)) (into.stepTimes[step] ??= []).push(Math.round(at - startedAt));
      into.firstScript.push(started.firstScriptAt - startedAt);
      into.drawn.push(Math.round(recipesDrawn.drawnAt - startedAt));
    } finally {
      await running.stop();
    }
  };
  const bare: number[] = [];
  const loads: string[] = [];
  for (let i = 0; i < STARTS; i++) {
    bare.push((await startBare(display)).firstScriptMs);
    // Which goes first changes every round.
    const order: Array<[string, Runs]> = [[probe, runs]];
    if (baseline) order[i % 2 === 0 ? "push" : "unshift"]([baseline, baselineRuns]);
    for (const [program, into] of order) await startOnce(program, into);
    await startChromium();
    loads.push(os.loadavg()[0]!.toFixed(1));
  }
  const { drawn, firstScript, stepTimes } = runs;
  console.log(`load ${load()}`);
  console.log(`process start to the first recipe cards drawn: median ${median(drawn)} ms over ${STARTS} starts (${drawn.join(", ")} ms; aim: ≤ 1500 ms)`);
  const ratio = median(firstScript) / median(bare);
  console.log(
    `process start to the page's first script: median ${median(firstScript)} ms (${firstScript.join(", ")} ms), ` +
      `bare window ${median(bare)} ms (${bare.join(", ")} ms) = ${ratio.toFixed(2)}× (aim: ≤ 1.1×)`,
  );
  const order = ["workerMade", "workerFirstAnswer", "firstQueryRows", "summariesIn", "layoutShown", "cardsInDocument", "drawnAt"];
  console.log(
    `steps from process start (medians): first script ${median(firstScript)} ms, ` +
      order.filter((step) => stepTimes[step]).map((step) => `${step} ${median(stepTimes[step]!)} ms`).join(", "),
  );
  const pageWork = drawn.map((ms, i) => ms - firstScript[i]!);
  console.log(`first script to the first recipe cards drawn: median ${median(pageWork)} ms (${pageWork.join(", ")} ms)`);
  console.log(
    `Chromium, browser launch to the first recipe cards drawn: median ${median(chromiumRuns.launched)} ms (${chromiumRuns.launched.join(", ")} ms); ` +
      `navigation to them: median ${median(chromiumRuns.navigated)} ms (${chromiumRuns.navigated.join(", ")} ms) (aim for the window: ≤ 1500 ms from process start)`,
  );
  console.log(
    `  Chromium's steps from navigation (medians): ` +
      order.filter((step) => chromiumRuns.stepTimes[step]).map((step) => `${step} ${median(chromiumRuns.stepTimes[step]!)} ms`).join(", "),
  );
  await served.close();
  fs.rmSync(profile, { recursive: true, force: true });
  if (baseline) {
    const b = baselineRuns;
    console.log(
      `against ${against}, started alternately (1-minute load after each round: ${loads.join(", ")}): ` +
        `cards drawn median ${median(b.drawn)} ms (${b.drawn.join(", ")} ms) against this checkout's ${median(drawn)} ms; ` +
        `first script ${median(b.firstScript)} ms against ${median(firstScript)} ms`,
    );
    console.log(
      `  its steps (medians): ` +
        order.filter((step) => b.stepTimes[step]).map((step) => `${step} ${median(b.stepTimes[step]!)} ms`).join(", "),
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
    const program = launch(empty, probe, [], { dbus: false });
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
