/**
 * Each way WebKitGTK 2.50 can draw the window, on what a cook feels with 1,000
 * realistic recipes (a 12 KB photo each): process start to the first cards
 * drawn, the first open of 3 recipes' sheets, 5 reopens, keystrokes in the
 * search box, scrolling the grid top to bottom, and the memory of all the
 * program's processes once done. The library is written once; every start
 * runs on a fresh copy of that home, the modes alternating in each round
 * (the order turns every round). Each figure stops once the frame showing
 * the result has been presented.
 *   npx tsx bench/rendering-modes.ts [rounds] [recipes] [--only=WORDS]
 * (--only: just the modes whose name holds WORDS, or one of several WORDS,WORDS)
 */
import { startDisplay } from "../tests/e2e/host/harness";
import { copyHome, journeyProbe, machineLoad, median, p95, seedWindowHome, windowJourney, type JourneyRun } from "./libraryJourney";

const positional = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const only = process.argv.find((arg) => arg.startsWith("--only="))?.slice("--only=".length);
const rounds = Number(positional[0] ?? 2);
const count = Number(positional[1] ?? 1000);

// MORVEL_RENDERING=gpu keeps WebKit's default, the policy "always"; the probe's
// --acceleration-policy sets the policy over the program's own choice.
const allModes: ReadonlyArray<{ readonly name: string; readonly env: Record<string, string>; readonly args?: string[] }> = [
  { name: "default: policy always (GL compositing)", env: { MORVEL_RENDERING: "gpu" } },
  { name: "policy on-demand", env: { MORVEL_RENDERING: "gpu" }, args: ["--acceleration-policy", "on-demand"] },
  { name: "policy never (no compositing)", env: { MORVEL_RENDERING: "cpu" } },
  { name: "always + WEBKIT_SKIA_ENABLE_CPU_RENDERING=1", env: { MORVEL_RENDERING: "gpu", WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" } },
  { name: "never + WEBKIT_SKIA_ENABLE_CPU_RENDERING=1", env: { MORVEL_RENDERING: "cpu", WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" } },
];
const modes = allModes.filter((mode) => !only || only.split(",").some((words) => mode.name.includes(words)));

const probe = await journeyProbe();
const display = await startDisplay();
const runs = new Map<string, Array<JourneyRun & { load: string }>>(modes.map((mode) => [mode.name, []]));
const failures = new Map<string, number>();
try {
  await seedWindowHome(display, probe, count, 12_000);
  console.log(`library of ${count} recipes written (load ${machineLoad()})`);
  for (let round = 0; round < rounds; round++) {
    const order = modes.map((_, i) => modes[(i + round) % modes.length]!);
    for (const mode of order) {
      const copy = copyHome(display);
      try {
        const run = await windowJourney(copy.display, probe, `benchJourney(${count}, 3, 5, true)`, { env: mode.env, args: mode.args ?? [] });
        runs.get(mode.name)!.push({ ...run, load: machineLoad() });
        console.log(`round ${round + 1}, ${mode.name} [${run.rendering}]: first cards ${run.firstCardsMs.toFixed(0)} ms, first opens ${run.firstOpens.map((ms) => ms.toFixed(0)).join(", ")} ms, ` +
          `reopens ${run.reopened.map((ms) => ms.toFixed(0)).join(", ")} ms, keystroke p95 ${run.keystrokeP95?.toFixed(0)} ms, ` +
          `scroll ${run.slowFrames} frames > 50 ms apart (longest gap ${run.longestFrameGap?.toFixed(0)} ms), memory RSS ${run.memory?.rssMiB.toFixed(0)} MiB, PSS ${run.memory?.pssMiB.toFixed(0)} MiB; ${run.stalls} s without a frame (load ${machineLoad()})`);
      } catch (error) {
        // A start that does not get through (a wait ran out on a busy machine) is counted, and the others still run.
        failures.set(mode.name, (failures.get(mode.name) ?? 0) + 1);
        console.log(`round ${round + 1}, ${mode.name}: FAILED, ${error instanceof Error ? error.message : String(error)} (load ${machineLoad()})`);
      } finally {
        copy.remove();
      }
    }
  }
} finally {
  await display.stop();
}

const ms = (value: number | undefined) => (value === undefined || Number.isNaN(value) ? "–" : `${Math.round(value).toLocaleString("en")} ms`);
console.log(`\n${count} recipes, ${rounds} starts of each mode alternating; medians over the starts (1-minute load after each start: min–max)`);
console.log("| mode | first cards | first open of a recipe (first of a start) | reopen median / p95 | keystroke median / p95 | scroll: frames > 50 ms apart, longest gap | memory RSS / PSS | load |");
console.log("|---|---|---|---|---|---|---|---|");
for (const mode of modes) {
  const these = runs.get(mode.name)!;
  if (these.length === 0) {
    console.log(`| ${mode.name} | every start failed (${failures.get(mode.name) ?? 0}) | | | | | | |`);
    continue;
  }
  const loads = these.map((run) => Number(run.load.split(" / ")[0]));
  const opens = these.flatMap((run) => run.firstOpens);
  const reopens = these.flatMap((run) => run.reopened);
  console.log(
    `| ${mode.name} [${these[0]!.rendering}]${failures.has(mode.name) ? ` (${failures.get(mode.name)} start(s) failed)` : ""} | ${ms(median(these.map((run) => run.firstCardsMs)))} | ${ms(median(opens))} (${ms(median(these.map((run) => run.firstOpens[0]!)))}) | ` +
      `${ms(median(reopens))} / ${ms(p95(reopens))} | ${ms(median(these.map((run) => run.keystrokeMedian!)))} / ${ms(median(these.map((run) => run.keystrokeP95!)))} | ` +
      `${median(these.map((run) => run.slowFrames!))}, ${ms(median(these.map((run) => run.longestFrameGap!)))} | ` +
      `${median(these.map((run) => run.memory!.rssMiB)).toFixed(0)} / ${median(these.map((run) => run.memory!.pssMiB)).toFixed(0)} MiB | ${Math.min(...loads)}–${Math.max(...loads)} |`,
  );
}
