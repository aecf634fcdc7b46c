// Start-up of the application in the desktop window under Xvfb, with 1,000
// recipes in the store, beside a bare GTK3 + WebKitGTK window (bench/bare-window)
// started on the same display, alternating:
//   npx tsx bench/frame-startup.ts [recipes]
// - process start to the first recipe cards drawn (real cards, not placeholders), median of 5;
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
import { bareWindowBinary, treeMemory, type TreeMemory } from "./processMemory";

const STARTS = 5;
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
const recipes = Number(process.argv[2] ?? 1000);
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
const probe = await buildProbeWithPage(path.join(import.meta.dirname, "frame-startup"), "frame-startup", true);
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

  const drawn: number[] = [];
  const firstScript: number[] = [];
  const stepTimes: Record<string, number[]> = {};
  const bare: number[] = [];
  for (let i = 0; i < STARTS; i++) {
    bare.push((await startBare(display)).firstScriptMs);
    const startedAt = Date.now();
    const program = launch(display, probe, [], { dbus: false });
    try {
      const started = (await program.waitForEvent("morvel://page-started", 30_000)) as { firstScriptAt: number };
      const recipesDrawn = (await program.waitForEvent("bench://recipes-drawn", 60_000)) as Record<string, number> & {
        drawnAt: number;
      };
      for (const [step, at] of Object.entries(recipesDrawn)) (stepTimes[step] ??= []).push(Math.round(at - startedAt));
      firstScript.push(started.firstScriptAt - startedAt);
      drawn.push(Math.round(recipesDrawn.drawnAt - startedAt));
    } finally {
      await program.stop();
    }
  }
  console.log(`load ${load()}`);
  console.log(`process start to the first recipe cards drawn: median ${median(drawn)} ms over ${STARTS} starts (${drawn.join(", ")} ms; aim: ≤ 1500 ms)`);
  const ratio = median(firstScript) / median(bare);
  console.log(
    `process start to the page's first script: median ${median(firstScript)} ms (${firstScript.join(", ")} ms), ` +
      `bare window ${median(bare)} ms (${bare.join(", ")} ms) = ${ratio.toFixed(2)}× (aim: ≤ 1.1×)`,
  );
  const order = ["workerMade", "workerFirstAnswer", "firstQueryRows", "layoutShown", "drawnAt"];
  console.log(
    `steps from process start (medians): first script ${median(firstScript)} ms, ` +
      order.filter((step) => stepTimes[step]).map((step) => `${step} ${median(stepTimes[step]!)} ms`).join(", "),
  );
  const pageWork = drawn.map((ms, i) => ms - firstScript[i]!);
  console.log(`first script to the first recipe cards drawn: median ${median(pageWork)} ms (${pageWork.join(", ")} ms)`);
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
