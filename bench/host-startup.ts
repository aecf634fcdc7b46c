// Start-up and serving figures of the real program under Xvfb:
//   npx tsx bench/host-startup.ts
// - time from process start to the page's first script, median of 5 starts;
// - the slowest request the page made, as the web view timed it;
// - 5 MiB of bytes through the bridge and back;
// - a second start handing a morvel: link to the running program, start to exit, median of 5;
// - time to serve the largest embedded file (resolve and decompress), median of 50.
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { PROBE, PROGRAM, ROOT, launch, scriptFile, startDisplay, startSessionBus, type Display } from "../tests/e2e/host/harness";

const STARTS = 5;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const bytesRoundTrip = `(async () => {
  const big = new Uint8Array(5 * 1024 * 1024).map((_, i) => i & 255);
  let done;
  const arrived = new Promise((r) => (done = r));
  await __MORVEL__.listen("bench://bytes", (e) => done(e.payload.length));
  const start = performance.now();
  await __MORVEL__.invoke("plugin:event|emit", { event: "bench://bytes", payload: big });
  const answered = performance.now();
  const length = await arrived;
  __MORVEL__.invoke("plugin:event|emit", { event: "bench://bytes-done", payload: { call: answered - start, back: performance.now() - start, length } });
})();`;

const timings = `setTimeout(() => {
  const entries = performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"));
  const slowest = entries.reduce((a, e) => (e.responseEnd - e.requestStart > a.ms ? { ms: e.responseEnd - e.requestStart, name: e.name } : a), { ms: 0, name: "" });
  __MORVEL__.invoke("plugin:event|emit", { event: "bench://requests", payload: slowest });
}, 300);`;

const listening = `__MORVEL__.listen("deep-link://new-url", () => {})
  .then(() => __MORVEL__.invoke("plugin:event|emit", { event: "bench://listening", payload: null }));`;

/** Starts the program once on a private session bus, then times second starts handing it a link. */
const secondStarts = async (display: Display): Promise<number[]> => {
  const bus = await startSessionBus(display);
  try {
    const onBus = bus.display;
    const running = launch(onBus, PROBE, ["--script", scriptFile(display, listening)], { dbus: false });
    try {
      await running.waitForEvent("bench://listening", 30_000);
      const times: number[] = [];
      for (let i = 0; i < STARTS; i++) {
        const started = performance.now();
        const second = spawn(PROGRAM, [`morvel://recipe/${i}`], { env: onBus.env, stdio: "ignore" });
        const code = await new Promise<number | null>((resolve) => second.once("exit", resolve));
        if (code !== 0) throw new Error(`the second start ended with status ${code}`);
        times.push(performance.now() - started);
      }
      return times;
    } finally {
      await running.stop();
    }
  } finally {
    bus.stop();
  }
};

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

  const program = launch(display, PROBE, ["--script", scriptFile(display, bytesRoundTrip)], { dbus: false });
  try {
    const bytes = (await program.waitForEvent("bench://bytes-done", 60_000)) as { call: number; back: number };
    console.log(`5 MiB of bytes to the shell and back as an event: call answered after ${bytes.call.toFixed(0)} ms, bytes back after ${bytes.back.toFixed(0)} ms`);
  } finally {
    await program.stop();
  }

  const handOvers = await secondStarts(display);
  console.log(`a second start handing its link to the running program, start to exit: median ${median(handOvers).toFixed(0)} ms over ${STARTS} starts (${handOvers.map((ms) => ms.toFixed(0)).join(", ")} ms)`);
} finally {
  await display.stop();
}
const serve = path.join(ROOT, "build/tests/host/morvel_bench_serve");
process.stdout.write(execFileSync(serve, { encoding: "utf8" }));
