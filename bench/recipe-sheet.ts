/**
 * Opening recipes' sheets from the recipes screen over a library of 1,000
 * realistic recipes (a 12 KB photo each), as a cook does after starting the
 * program: the first open of several recipes in a start (the first also loads
 * the editor's code), then one of them reopened. Each start runs on a fresh
 * copy of the library's home (or profile); headless Chromium and the desktop
 * window under Xvfb alternate, round by round. A time runs from the click on
 * the card until the frame showing the sheet's fields has been presented.
 *   npx tsx bench/recipe-sheet.ts [rounds] [opens] [recipes]
 */
import { startDisplay } from "../tests/e2e/host/harness";
import { chromiumJourneys, copyHome, journeyProbe, machineLoad, median, p95, seedWindowHome, windowJourney, type JourneyRun } from "./libraryJourney";

const rounds = Number(process.argv[2] ?? 3);
const opens = Number(process.argv[3] ?? 5);
const count = Number(process.argv[4] ?? 1000);
const reopens = 5;
const call = `benchJourney(${count}, ${opens}, ${reopens}, false)`;

const probe = await journeyProbe();
const display = await startDisplay();
const chromium = await chromiumJourneys(count, 12_000);
const runs: Record<"Chromium" | "window", Array<JourneyRun & { load: string }>> = { Chromium: [], window: [] };
const failed = { Chromium: 0, window: 0 };
try {
  await seedWindowHome(display, probe, count, 12_000);
  console.log(`library of ${count} recipes written in both engines (load ${machineLoad()})`);
  for (let round = 0; round < rounds; round++) {
    for (const engine of round % 2 === 0 ? (["window", "Chromium"] as const) : (["Chromium", "window"] as const)) {
      let run: JourneyRun;
      try {
        if (engine === "Chromium") run = await chromium.journey(call);
        else {
          const copy = copyHome(display);
          try {
            run = await windowJourney(copy.display, probe, call);
          } finally {
            copy.remove();
          }
        }
      } catch (error) {
        // A sheet that never showed is a result too; the other starts still run.
        failed[engine]++;
        console.log(`round ${round + 1}, ${engine}: FAILED, ${error instanceof Error ? error.message.split("\n")[0] : String(error)} (load ${machineLoad()})`);
        continue;
      }
      runs[engine].push({ ...run, load: machineLoad() });
      console.log(`round ${round + 1}, ${engine}${run.rendering ? ` [drawing: ${run.rendering}]` : ""}: first opens ${run.firstOpens.map((ms) => ms.toFixed(0)).join(", ")} ms; reopens ${run.reopened.map((ms) => ms.toFixed(0)).join(", ")} ms (load ${machineLoad()})`);
      if (run.firstOpenSteps?.[0]) console.log(`  the first sheet, ms from the click: ${Object.entries(run.firstOpenSteps[0]).map(([step, ms]) => `${step} ${ms}`).join(", ")}`);
    }
  }
} finally {
  await chromium.close();
  await display.stop();
}

const ms = (value: number) => `${Math.round(value).toLocaleString("en")} ms`;
for (const engine of ["window", "Chromium"] as const) {
  const these = runs[engine];
  if (these.length === 0) {
    console.log(`${engine === "window" ? "desktop window" : "Chromium"}: no start showed its sheets (${failed[engine]} failed)`);
    continue;
  }
  const firsts = these.map((run) => run.firstOpens[0]!);
  const laterFirsts = these.flatMap((run) => run.firstOpens.slice(1));
  const reopened = these.flatMap((run) => run.reopened);
  const loads = these.map((run) => Number(run.load.split(" / ")[0]));
  console.log(
    `${engine === "window" ? `desktop window (drawing: ${these[0]?.rendering ?? "not said"})` : "Chromium"}, ${these.length} starts over ${count} recipes${failed[engine] ? ` (and ${failed[engine]} whose sheet did not show)` : ""} (load ${Math.min(...loads)}–${Math.max(...loads)}): ` +
      `first sheet of a start median ${ms(median(firsts))} (${firsts.map(ms).join(", ")}); ` +
      `first open of each other recipe median ${ms(median(laterFirsts))}, p95 ${ms(p95(laterFirsts))} over ${laterFirsts.length}; ` +
      `reopen median ${ms(median(reopened))}, p95 ${ms(p95(reopened))} over ${reopened.length} (aim: p95 ≤ 150 ms in the window)`,
  );
}
