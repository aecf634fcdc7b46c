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

/** The process and every process started under it, parents first. */
export const processTree = (root: number): number[] => {
  const children = childrenOf();
  const pids: number[] = [];
  for (let queue = [root]; queue.length > 0; ) {
    const pid = queue.shift()!;
    pids.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return pids;
};

export const treeMemory = (root: number): TreeMemory => {
  const pids = processTree(root);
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

/**
 * What kind of memory a mapping is. Anonymous memory is told apart by its
 * shape: a WebAssembly memory is its readable part at the start of a
 * reservation of 4 GiB or more (the rest kept unreadable as its guard); a
 * region of 32 MiB or more is one of the allocators' own (the JavaScript
 * heap, the engine's malloc, or a thread's malloc arena); the rest is small
 * allocations.
 */
export type MappingKind =
  | "program and libraries"
  | "malloc heap"
  | "WebAssembly memory"
  | "anonymous regions ≥ 32 MiB"
  | "anonymous, smaller"
  | "shared memory (graphics buffers)"
  | "GPU device"
  | "stacks"
  | "other";

export interface Mapping {
  readonly start: number;
  readonly end: number;
  readonly perms: string;
  readonly name: string;
  readonly rssKiB: number;
  readonly pssKiB: number;
}

export interface ProcessMemory {
  readonly pid: number;
  readonly name: string;
  readonly rssMiB: number;
  readonly pssMiB: number;
  /** RSS and PSS in MiB by kind of mapping. */
  readonly kinds: ReadonlyMap<MappingKind, { readonly rssMiB: number; readonly pssMiB: number }>;
  /** The largest anonymous mappings by RSS. */
  readonly largest: ReadonlyArray<Mapping & { readonly kind: MappingKind }>;
}

const fourGiB = 4 * 2 ** 30;
const bigRegion = 32 * 2 ** 20;

export const mappings = (smaps: string): Mapping[] => {
  const found: Mapping[] = [];
  let current: { start: number; end: number; perms: string; name: string; rssKiB: number; pssKiB: number } | undefined;
  for (const line of smaps.split("\n")) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) {
      if (current) found.push(current);
      current = { start: parseInt(head[1]!, 16), end: parseInt(head[2]!, 16), perms: head[3]!, name: head[4] ?? "", rssKiB: 0, pssKiB: 0 };
      continue;
    }
    const field = /^(Rss|Pss):\s+(\d+)/.exec(line);
    if (field && current) current[field[1] === "Rss" ? "rssKiB" : "pssKiB"] = Number(field[2]);
  }
  if (current) found.push(current);
  return found;
};

export const mappingKinds = (all: ReadonlyArray<Mapping>): MappingKind[] =>
  all.map((mapping, i): MappingKind => {
    const { name } = mapping;
    if (name === "[heap]") return "malloc heap";
    if (name.startsWith("[stack")) return "stacks";
    if (name.startsWith("/memfd:") || name.startsWith("/dev/shm") || name.startsWith("/SYSV")) return "shared memory (graphics buffers)";
    if (name.startsWith("/dev/dri") || name.startsWith("/dev/nvidia")) return "GPU device";
    if (name.startsWith("/")) return "program and libraries";
    if (name !== "") return "other";
    if (mapping.perms.startsWith("rw")) {
      // The unreadable rest of the reservation follows right after.
      let reserved = mapping.end - mapping.start;
      for (let next = i + 1; next < all.length && all[next]!.start === all[next - 1]!.end && all[next]!.name === "" && all[next]!.perms.startsWith("---"); next++)
        reserved += all[next]!.end - all[next]!.start;
      if (reserved >= fourGiB && reserved > mapping.end - mapping.start) return "WebAssembly memory";
    }
    return mapping.end - mapping.start >= bigRegion ? "anonymous regions ≥ 32 MiB" : "anonymous, smaller";
  });

export const processMemory = (pid: number): ProcessMemory => {
  const all = mappings(readFileSync(`/proc/${pid}/smaps`, "utf8"));
  const kindOf = mappingKinds(all);
  const kinds = new Map<MappingKind, { rssMiB: number; pssMiB: number }>();
  all.forEach((mapping, i) => {
    const sum = kinds.get(kindOf[i]!) ?? { rssMiB: 0, pssMiB: 0 };
    sum.rssMiB += mapping.rssKiB / 1024;
    sum.pssMiB += mapping.pssKiB / 1024;
    kinds.set(kindOf[i]!, sum);
  });
  const largest = all
    .map((mapping, i) => ({ ...mapping, kind: kindOf[i]! }))
    .filter((mapping) => mapping.name === "")
    .sort((a, b) => b.rssKiB - a.rssKiB)
    .slice(0, 6);
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0) / 1024;
  return { pid, name: readFileSync(`/proc/${pid}/comm`, "utf8").trim(), rssMiB: field("Rss"), pssMiB: field("Pss"), kinds, largest };
};

/** Every process of the tree that is still there. */
export const treeBreakdown = (root: number): ProcessMemory[] =>
  processTree(root).flatMap((pid) => {
    try {
      return [processMemory(pid)];
    } catch {
      return []; // Gone meanwhile.
    }
  });

const mib = (value: number) => value.toFixed(1);

/** Lines for a report: each process, its memory by kind, and its largest anonymous mappings. */
export const describeBreakdown = (processes: ReadonlyArray<ProcessMemory>, indent = "    "): string =>
  processes
    .filter((p) => p.rssMiB >= 1)
    .map((p) => {
      const kinds = [...p.kinds.entries()]
        .filter(([, sum]) => sum.rssMiB >= 0.5)
        .sort((a, b) => b[1].rssMiB - a[1].rssMiB)
        .map(([kind, sum]) => `${kind} ${mib(sum.rssMiB)}/${mib(sum.pssMiB)}`);
      const largest = p.largest
        .filter((m) => m.rssKiB >= 4096)
        .map((m) => `${m.kind === "WebAssembly memory" ? "wasm " : ""}${mib((m.end - m.start) / 2 ** 20)} MiB mapped, ${mib(m.rssKiB / 1024)} resident`);
      return `${indent}${p.name} (${p.pid}): RSS ${mib(p.rssMiB)}, PSS ${mib(p.pssMiB)} MiB; by kind (RSS/PSS): ${kinds.join(", ")}` +
        (largest.length > 0 ? `\n${indent}  largest anonymous: ${largest.join("; ")}` : "");
    })
    .join("\n");

/**
 * The tree's memory once it stops falling: the engine hands freed memory back
 * to the system some seconds after a collection, so a figure taken at once
 * holds what the last burst of work left. Measured each second until five
 * seconds in a row moved less than 2 MiB, or for at most `maxMs`.
 */
export const settledTreeMemory = async (root: number, maxMs = 60_000): Promise<TreeMemory & { readonly afterMs: number }> => {
  const started = Date.now();
  const seen: TreeMemory[] = [treeMemory(root)];
  for (;;) {
    const last = seen.slice(-6).map((m) => m.rssMiB);
    if ((last.length === 6 && Math.max(...last) - Math.min(...last) < 2) || Date.now() - started >= maxMs)
      return { ...seen.at(-1)!, afterMs: Date.now() - started };
    await new Promise((resolve) => setTimeout(resolve, 1000));
    seen.push(treeMemory(root));
  }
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
export const bareWindowMemory = async (display: Display, settleMs = 5000): Promise<TreeMemory & { readonly breakdown: ProcessMemory[] }> => {
  const bare = launch(display, bareWindowBinary());
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    const settled = await settledTreeMemory(bare.child.pid!);
    return { ...settled, breakdown: treeBreakdown(bare.child.pid!) };
  } finally {
    await bare.stop();
  }
};
