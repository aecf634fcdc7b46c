// Kills the host with SIGKILL at random moments while its page commits
// transactions, and after every kill checks the database file: whole
// (integrity_check), no transaction half there, every reported commit on disk.
import { PROBE, launch, scriptFile, sleep, type Display } from "../host/harness";
import { faultPageScript } from "./pageScript";
import { hostPid, readFaultDatabase } from "./processes";
import type { Commit } from "./worker";

export interface KillOutcome {
  size: number;
  /** Commits the page reported before the kill. */
  reported: number;
  /** Problems found on disk after it; empty when the file is sound. */
  problems: string[];
}

/**
 * Runs `kills` cycles, alternating 1-row and 1,000-row transactions (so half
 * the kills land on each). Each cycle starts the host, waits for the first
 * commit, kills the host 0 to `maxDelayMs` later and checks the file.
 */
export async function runKillCycles(
  display: Display,
  options: { kills: number; maxDelayMs?: number; onKill?: (outcome: KillOutcome, index: number) => void },
): Promise<KillOutcome[]> {
  const scripts = new Map<number, string>();
  for (const size of [1, 1000]) scripts.set(size, scriptFile(display, await faultPageScript({ kind: "write", size })));
  const outcomes: KillOutcome[] = [];
  const seen = new Set<number>();  // every commit reported in any cycle
  for (let i = 0; i < options.kills; i++) {
    const size = i % 2 === 0 ? 1 : 1000;
    const program = launch(display, PROBE, ["--script", scripts.get(size)!]);
    const problems: string[] = [];
    let reported: Commit[];
    try {
      const pid = await hostPid(program, PROBE);
      await program.waitForEvent("probe://commit", 60_000);
      await sleep(Math.random() * (options.maxDelayMs ?? 1500));
      process.kill(pid, "SIGKILL");
      await program.exit.catch(() => undefined);
      await sleep(100);
      reported = program.events.filter((e) => e.name === "probe://commit").map((e) => e.payload as Commit);
      const errors = program.events.filter((e) => e.name === "probe://error");
      if (errors.length) problems.push(`the page reported ${JSON.stringify(errors.map((e) => e.payload))}`);
    } finally {
      await program.stop();
    }
    const disk = readFaultDatabase(display.home);
    if (disk.integrity !== "ok") problems.push(`integrity_check: ${disk.integrity}`);
    if (disk.partial.length) problems.push(`half-written transactions: ${disk.partial.join(", ")}`);
    for (const commit of reported) seen.add(commit.txn);
    const lost = [...seen].filter((txn) => !disk.rows.has(txn));
    if (lost.length) problems.push(`reported commits missing on disk: ${lost.slice(0, 20).join(", ")}`);
    const outcome = { size, reported: reported.length, problems };
    outcomes.push(outcome);
    options.onKill?.(outcome, i);
  }
  return outcomes;
}
