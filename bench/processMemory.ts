/**
 * Memory of a window's processes (the program or a bare GTK3 + WebKitGTK
 * window, with every process started under it: web content, network, D-Bus),
 * RSS and PSS summed from /proc.
 */
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { launch, type Display } from "../tests/e2e/host/harness";

export interface TreeMemory {
  readonly processes: number;
  readonly rssMiB: number;
  readonly pssMiB: number;
}

const childrenOf = (): Map<number, number[]> => {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The command may hold spaces and brackets: the parent is the second field after the last ")".
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // Gone meanwhile.
    }
  }
  return children;
};

export const treeMemory = (root: number): TreeMemory => {
  const children = childrenOf();
  const pids: number[] = [];
  for (let queue = [root]; queue.length > 0; ) {
    const pid = queue.shift()!;
    pids.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // Gone meanwhile.
    }
  }
  return { processes: pids.length, rssMiB: rss / 1024, pssMiB: pss / 1024 };
};

/** The bare window (bench/bare-window/bare_window.c), built on first use and after it changes. */
export const bareWindowBinary = (): string => {
  const source = path.resolve(import.meta.dirname, "bare-window/bare_window.c");
  const binary = path.resolve(import.meta.dirname, "../build/bench/bare-window");
  if (!existsSync(binary) || statSync(binary).mtimeMs < statSync(source).mtimeMs) {
    mkdirSync(path.dirname(binary), { recursive: true });
    const flags = execFileSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"], { encoding: "utf8" }).trim().split(/\s+/);
    execFileSync("cc", ["-O2", "-o", binary, source, ...flags]);
  }
  return binary;
};

/** Starts the bare window on the display, waits until its page has run, and measures it. */
export const bareWindowMemory = async (display: Display, settleMs = 5000): Promise<TreeMemory> => {
  const bare = launch(display, bareWindowBinary());
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    return treeMemory(bare.child.pid!);
  } finally {
    await bare.stop();
  }
};
