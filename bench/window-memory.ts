// Where the window's memory at rest goes, beside the bare GTK3 + WebKitGTK window
// (bench/bare-window), both on one display with an empty library:
//   npx tsx bench/window-memory.ts [program]
// For each process of the program (host, network, web) and of the bare window: RSS
// and PSS after 8 s and 20 s at rest, by kind of memory, and its largest anonymous
// mappings; then the program once more with the JavaScript engine's compilers off
// (JSC_useJIT=0), which shows what compiled code and its tiers hold.
import os from "node:os";
import { PROGRAM, launch, startDisplay, type Display } from "../tests/e2e/host/harness";
import { bareWindowBinary, describeBreakdown, treeBreakdown } from "./processMemory";

const program = process.argv[2] ?? PROGRAM;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const report = (label: string, root: number) => {
  const processes = treeBreakdown(root);
  const rss = processes.reduce((sum, p) => sum + p.rssMiB, 0);
  const pss = processes.reduce((sum, p) => sum + p.pssMiB, 0);
  console.log(`  ${label} (load ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}): RSS ${rss.toFixed(1)} MiB, PSS ${pss.toFixed(1)} MiB\n${describeBreakdown(processes)}`);
  return rss;
};

const atRest = async (display: Display, label: string, binary: string, env: Record<string, string> = {}) => {
  // A start just after another may find the last one's name still on the session bus, hand
  // it over as a second start does and end: it is started again then.
  let running = launch({ ...display, env: { ...display.env, ...env } }, binary, [], { dbus: false });
  for (let tries = 1; (await Promise.race([running.exit.then(() => true), sleep(3000).then(() => false)])) && tries < 5; tries++)
    running = launch({ ...display, env: { ...display.env, ...env } }, binary, [], { dbus: false });
  try {
    await sleep(5000);
    report(`${label}, 8 s`, running.child.pid!);
    await sleep(12000);
    return report(`${label}, 20 s`, running.child.pid!);
  } finally {
    await running.stop();
  }
};

const display = await startDisplay();
try {
  const bare = await atRest(display, "bare window", bareWindowBinary());
  const morvel = await atRest(display, "program", program);
  const noJit = await atRest(display, "program, JSC_useJIT=0", program, { JSC_useJIT: "0" });
  console.log(`at 20 s: program ${(morvel / bare).toFixed(2)}× the bare window's RSS (aim ≤ 1.2×); without the compilers ${(noJit / bare).toFixed(2)}×`);
} finally {
  await display.stop();
}
