// Where the program's start goes before the page's first script, beside the bare
// GTK3 + WebKitGTK window (bench/bare-window), started alternately on one display:
//   npx tsx bench/host-start-steps.ts [starts] [--against PROBE]
// With --against, another probe build (say, one built before a change) starts in the same
// rounds, each round in the order bare window, this probe, the other.
// Each step is the host's own (the probe prints "start <epoch ms> <step>"), then the
// page's first script as the page reports it; medians over the starts, in ms from spawn.
import { spawn } from "node:child_process";
import os from "node:os";
import { createInterface } from "node:readline";
import { PROBE, startDisplay, type Display } from "../tests/e2e/host/harness";
import { bareWindowBinary } from "./processMemory";

const args = process.argv.slice(2);
const againstAt = args.indexOf("--against");
const against = againstAt >= 0 ? args.splice(againstAt, 2)[1] : undefined;
const starts = Number(args[0] ?? 7);
const median = (values: ReadonlyArray<number>) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(" ");

/** Spawns a window and collects its lines until `done` says so; the times are ms since spawn. */
const startOnce = async (display: Display, binary: string, done: (steps: Map<string, number>) => boolean) => {
  const steps = new Map<string, number>();
  const spawnedAt = Date.now();
  const child = spawn(binary, [], { env: display.env, stdio: ["ignore", "pipe", "ignore"] });
  try {
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${binary} gave no first script in 60 s`)), 60_000);
      child.once("exit", () => reject(new Error(`${binary} ended during its start`)));
      createInterface({ input: child.stdout! }).on("line", (line) => {
        const step = /^start (\d+) (.+)$/.exec(line);
        const event = /^event morvel:\/\/page-started (.*)$/.exec(line);
        const bare = /^title (\d+)$/.exec(line);
        if (step && !steps.has(step[2]!)) steps.set(step[2]!, Number(step[1]) - spawnedAt);
        if (event) steps.set("page's first script", (JSON.parse(event[1]!) as { firstScriptAt: number }).firstScriptAt - spawnedAt);
        if (bare) steps.set("page's first script", Number(bare[1]) - spawnedAt);
        if (done(steps)) {
          clearTimeout(timer);
          resolve();
        }
      });
    });
    return steps;
  } finally {
    child.kill();
    await new Promise((resolve) => child.once("exit", resolve).once("error", resolve));
  }
};

const display = await startDisplay();
try {
  const bare = bareWindowBinary();
  const programs = [PROBE, ...(against ? [against] : [])];
  const bareRuns: number[] = [];
  const runs = programs.map(() => [] as Array<Map<string, number>>);
  console.log(`load before: ${load()}`);
  for (let i = 0; i < starts; i++) {
    bareRuns.push((await startOnce(display, bare, (s) => s.has("page's first script"))).get("page's first script")!);
    for (const [p, program] of programs.entries()) runs[p]!.push(await startOnce(display, program, (s) => s.has("page's first script")));
  }
  const stepMedian = (p: number, name: string) => median(runs[p]!.map((run) => run.get(name) ?? NaN));
  const names = [...new Set(runs[0]!.flatMap((run) => [...run.keys()]))].sort((a, b) => stepMedian(0, a) - stepMedian(0, b));
  console.log(`load after: ${load()}; medians of ${starts} starts each, alternating, ms from spawn (${programs.length > 1 ? "this probe | the other" : "this probe"}):`);
  for (const name of names) console.log(`  ${programs.map((_, p) => stepMedian(p, name).toFixed(0).padStart(5)).join(" | ")}  ${name}`);
  for (const [p, program] of programs.entries()) {
    const first = stepMedian(p, "page's first script");
    console.log(`  ${program}: first script ${first} ms = ${(first / median(bareRuns)).toFixed(2)}× the bare window's (aim ≤ 1.1×)`);
  }
  console.log(`  bare window's first script ${median(bareRuns)} ms (${bareRuns.join(", ")})`);
} finally {
  await display.stop();
}
