// Start-up of the application in the desktop window under Xvfb, with 1,000
// recipes in the store:
//   npx tsx bench/frame-startup.ts [recipes]
// - time from process start to the recipes route's first drawn frame, median of 5 starts;
// - time from process start to the page's first script, for comparison;
// - the size of the page's entry script, as built for the program.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { build } from "vite";
import { ROOT, launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { buildProbeWithPage } from "../tests/e2e/host/pageProbe";

const STARTS = 5;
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
  for (let i = 0; i < STARTS; i++) {
    const startedAt = Date.now();
    const program = launch(display, probe, [], { dbus: false });
    try {
      const started = (await program.waitForEvent("morvel://page-started", 30_000)) as { firstScriptAt: number };
      const recipesDrawn = (await program.waitForEvent("bench://recipes-drawn", 60_000)) as { drawnAt: number };
      firstScript.push(started.firstScriptAt - startedAt);
      drawn.push(Math.round(recipesDrawn.drawnAt - startedAt));
    } finally {
      await program.stop();
    }
  }
  console.log(`process start to the recipes route's first drawn frame: median ${median(drawn)} ms over ${STARTS} starts (${drawn.join(", ")} ms; aim: within 1500 ms)`);
  console.log(`process start to the page's first script: median ${median(firstScript)} ms (${firstScript.join(", ")} ms)`);
  const pageWork = drawn.map((ms, i) => ms - firstScript[i]!);
  console.log(`first script to the recipes route's first drawn frame: median ${median(pageWork)} ms (${pageWork.join(", ")} ms)`);
} finally {
  await display.stop();
}
const entry = await entryScriptSize();
console.log(`entry script ${entry.name}: ${(entry.size / 1024).toFixed(0)} KiB, ${(entry.gzipped / 1024).toFixed(0)} KiB gzipped`);
