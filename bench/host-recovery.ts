// Prints how the host recovers, in the real program under Xvfb: its memory and
// threads at rest, with 1,000 downloads tried that the page never reads (the host
// lets 16 open at once and refuses the rest) and after the page reloaded with
// them open, how long a killed page process takes to be back, and how long the
// page takes to write again after WebKit's network process is killed 10 times
// (with 4 CPU-bound processes beside it).
//   npx tsx bench/host-recovery.ts [requests]
import { startDisplay } from "../tests/e2e/host/harness";
import { killTheNetworkProcess, killThePageProcess, unreadBodiesThenReload } from "../tests/e2e/host-faults/scenarios";

const requests = Number(process.argv[2] ?? 1000);
const display = await startDisplay();
try {
  const http = await unreadBodiesThenReload(display, requests);
  const line = (label: string, s: { rssMiB: number; threads: number }) =>
    console.log(`${label.padEnd(34)} ${String(s.rssMiB).padStart(7)} MiB  ${String(s.threads).padStart(4)} threads`);
  line("host at rest", http.before);
  line(`${requests} unread downloads tried`, http.open);
  console.log(`  of them open: ${http.opened}, refused: ${http.refused} (${http.refusal})`);
  line("after the page reloaded", http.afterReload);
  const kill = await killThePageProcess(display);
  console.log(`page back after a SIGKILL of its process: ${kill.backAfterMs.map((ms) => `${ms} ms`).join(", ")}`);
  console.log(
    `commits after it came back: ${kill.commitsAfterReload}, all on disk: ${kill.allOnDisk}; ` +
      `third kill within a minute shows the error page: ${kill.errorPageShown}; host still running: ${kill.hostAlive}`,
  );
  const network = await killTheNetworkProcess(display, 10, 4);
  const ms = network.kills.map((k) => k.backAfterMs).sort((a, b) => a - b);
  console.log(
    `network process killed ${network.kills.length + network.stalled} times: writing again after ` +
      `${ms[Math.floor(ms.length / 2)]} ms (median, slowest ${ms.at(-1)} ms), ` +
      `${network.kills.filter((k) => k.reloaded).length} by a reload; stalled: ${network.stalled}; all on disk: ${network.allOnDisk}`,
  );
} finally {
  await display.stop();
}
