/**
 * The command line and the two engines' runs shared by the benchmarks of whole
 * application screens over a generated library (recipes screen, magazines).
 */
import os from "node:os";
import { printStretches, profilePhases, type BusiestStretch } from "./chromiumProfile";
import { runInChromium, runInDesktopShell, type FixtureBench } from "./fixturePageRuns";

/** `[count] [chromium|shell|both] [photo bytes] [--no-profile]` */
export const screenBenchArgs = () => {
  const positional = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
  return {
    count: Number(positional[0] ?? 10_000),
    where: positional[1] ?? "both",
    photoBytes: Number(positional[2] ?? 12_000),
    profiled: !process.argv.includes("--no-profile"),
  };
};

export const machineLoad = () =>
  `load ${os.loadavg().map((l) => l.toFixed(1)).join(" / ")} (1 / 5 / 15 min) on ${os.cpus().length} cores`;

/** Runs the fixture in the engines asked for, reporting each beside the load at its start. */
export async function runScreenBench<T>(
  bench: FixtureBench,
  { where, profiled }: { readonly where: string; readonly profiled: boolean },
  report: (engine: string, figures: T, loadBefore: string) => void,
): Promise<void> {
  if (where !== "shell") {
    const before = machineLoad();
    let phases: BusiestStretch[] = [];
    const figures = await runInChromium<T>(bench, profiled ? async (page) => void (phases = await profilePhases(page, 1000)) : undefined);
    report(`Chromium${profiled ? " (its thread sampled every 1 ms)" : ""}`, figures, before);
    printStretches(phases);
  }
  if (where !== "chromium") {
    const before = machineLoad();
    const figures = await runInDesktopShell<T>(bench);
    report(`Desktop window (WebKitGTK under Xvfb, drawing: ${figures.rendering ?? "not said"})`, figures, before);
  }
}
