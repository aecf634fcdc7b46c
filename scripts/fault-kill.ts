// Fault run: kills the host with SIGKILL at random moments while its page writes
// 1-row and 1,000-row transactions, and checks the database file after each kill.
//   npx tsx scripts/fault-kill.ts [kills]     (default 40: 20 during each size)
// Needs a built program (bash scripts/build.sh) and Xvfb. Exits non-zero on any problem.
import { startDisplay } from "../tests/e2e/host/harness";
import { runKillCycles } from "../tests/e2e/host-faults/faultRun";

const kills = Number(process.argv[2] ?? 40);
const display = await startDisplay();
let failed = 0;
try {
  const outcomes = await runKillCycles(display, {
    kills,
    onKill: (outcome, index) => {
      if (outcome.problems.length) failed += 1;
      console.log(
        `kill ${index + 1}/${kills} during ${outcome.size}-row transactions: ${outcome.reported} commits reported, ` +
          (outcome.problems.length ? `PROBLEMS: ${outcome.problems.join("; ")}` : "file whole, every commit there"),
      );
    },
  });
  const by = (size: number) => outcomes.filter((o) => o.size === size);
  console.log(
    `${outcomes.length} kills (${by(1).length} during 1-row, ${by(1000).length} during 1,000-row transactions), ` +
      `${outcomes.reduce((n, o) => n + o.reported, 0)} commits reported, ${failed} with problems`,
  );
} finally {
  await display.stop();
}
process.exit(failed ? 1 : 0);
