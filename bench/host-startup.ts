// Start-up and serving figures of the real program under Xvfb:
//   npx tsx bench/host-startup.ts
// - time from process start to the page's first script, median of 5 starts;
// - the slowest request the page made, as the web view timed it;
// - time to serve the largest embedded file (resolve and decompress), median of 50.
import { execFileSync } from "node:child_process";
import path from "node:path";
import { PROBE, ROOT, launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";

const STARTS = 5;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const timings = `setTimeout(() => {
  const entries = performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"));
  const slowest = entries.reduce((a, e) => (e.responseEnd - e.requestStart > a.ms ? { ms: e.responseEnd - e.requestStart, name: e.name } : a), { ms: 0, name: "" });
  __MORVEL__.invoke("plugin:event|emit", { event: "bench://requests", payload: slowest });
}, 300);`;

const display = await startDisplay();
try {
  const script = scriptFile(display, timings);
  const firstScript: number[] = [];
  const slowestRequest: { ms: number; name: string }[] = [];
  for (let i = 0; i < STARTS; i++) {
    const startedAt = Date.now();
    const program = launch(display, PROBE, ["--script", script], { dbus: false });
    try {
      const started = (await program.waitForEvent("morvel://page-started", 30_000)) as { firstScriptAt: number };
      firstScript.push(started.firstScriptAt - startedAt);
      slowestRequest.push((await program.waitForEvent("bench://requests", 30_000)) as { ms: number; name: string });
    } finally {
      await program.stop();
    }
  }
  console.log(`process start to the page's first script: median ${median(firstScript)} ms over ${STARTS} starts (${firstScript.join(", ")} ms; aim: within 1000 ms)`);
  const worst = slowestRequest.reduce((a, b) => (b.ms > a.ms ? b : a));
  console.log(`slowest request seen by the page: ${worst.ms.toFixed(1)} ms for ${worst.name} (aim: under 20 ms)`);
} finally {
  await display.stop();
}
const serve = path.join(ROOT, "build/tests/host/morvel_bench_serve");
process.stdout.write(execFileSync(serve, { encoding: "utf8" }));
