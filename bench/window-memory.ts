// Where the window's memory at rest goes, beside the bare GTK3 + WebKitGTK window
// (bench/bare-window), both on one display with an empty library:
//   npx tsx bench/window-memory.ts [program]
// For each process of the program (host, network, web) and of the bare window: RSS,
// PSS and anonymous memory after 8 s and 20 s at rest, and the biggest kinds of its
// mappings; then the program once more with the JavaScript engine's compilers off
// (JSC_useJIT=0), which shows what compiled code and its tiers hold.
import { readFileSync, readdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { PROGRAM, launch, startDisplay, type Display } from "../tests/e2e/host/harness";
import { bareWindowBinary } from "./processMemory";

const program = process.argv[2] ?? PROGRAM;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const mib = (kib: number) => (kib / 1024).toFixed(1);

const parentOf = (pid: string) => {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
};
const tree = (root: number) => {
  const all = readdirSync("/proc").filter((entry) => /^\d+$/.test(entry));
  const pids = [root];
  for (let i = 0; i < pids.length; i++)
    for (const pid of all) {
      try {
        if (parentOf(pid) === pids[i]) pids.push(Number(pid));
      } catch {
        // Gone meanwhile.
      }
    }
  return pids;
};

/** RSS, PSS and anonymous KiB of a process, and its RSS by kind of mapping (a library's file name, anonymous, heap). */
const processMemory = (pid: number) => {
  const kinds = new Map<string, number>();
  let name = "";
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) name = head[1] ? (head[1].startsWith("/memfd:") ? "memfd" : path.basename(head[1])) : "anonymous";
    const rss = /^Rss:\s+(\d+)/.exec(line);
    if (rss) kinds.set(name, (kinds.get(name) ?? 0) + Number(rss[1]));
  }
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
  return { name: readFileSync(`/proc/${pid}/comm`, "utf8").trim(), rss: field("Rss"), pss: field("Pss"), anon: field("Anonymous"), kinds };
};

const report = (label: string, root: number) => {
  let rss = 0;
  let pss = 0;
  const lines: string[] = [];
  for (const pid of tree(root)) {
    try {
      const m = processMemory(pid);
      rss += m.rss;
      pss += m.pss;
      const top = [...m.kinds.entries()].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([kind, kib]) => `${kind} ${mib(kib)}`);
      lines.push(`    ${m.name}: RSS ${mib(m.rss)}, PSS ${mib(m.pss)}, anonymous ${mib(m.anon)} MiB (most: ${top.join(", ")})`);
    } catch {
      // Gone meanwhile.
    }
  }
  console.log(`  ${label} (load ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}): RSS ${mib(rss)} MiB, PSS ${mib(pss)} MiB\n${lines.join("\n")}`);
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
