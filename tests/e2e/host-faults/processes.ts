// The host's processes as the fault runs see them: the program under its D-Bus
// session, its page processes, its memory and threads, and the fault database
// checked with the sqlite3 program.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { until, type Running } from "../host/harness";

const children = (pid: number): number[] => {
  try {
    return readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number),
    );
  } catch {
    return [];
  }
};

const commandLine = (pid: number): string => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ");
  } catch {
    return "";
  }
};

/** The program's own process (launch() starts it under dbus-run-session). */
export const hostPid = (program: Running, binary: string): Promise<number> =>
  until(async () => children(program.child.pid!).find((pid) => commandLine(pid).startsWith(binary)), 10_000);

/** The page processes of the host. */
export const pageProcesses = (host: number): number[] =>
  children(host).filter((pid) => commandLine(pid).includes("WebKitWebProcess"));

export interface Sample {
  rssMiB: number;
  threads: number;
}

export const sample = (pid: number): Sample => {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(status)?.[1]);
  return { rssMiB: Math.round(field("VmRSS") / 102.4) / 10, threads: field("Threads") };
};

export const storeFolder = (home: string) => path.join(home, ".local/share/app.morvel.desktop/Darvo");

export interface DiskState {
  integrity: string;
  /** Transactions whose row count differs from their size: half there. */
  partial: number[];
  /** Rows per transaction on disk. */
  rows: Map<number, number>;
}

/** Reads a copy of the fault database (the sqlite3 program would fold the log into the original). */
export const readFaultDatabase = (home: string): DiskState => {
  const folder = storeFolder(home);
  const copy = mkdtempSync(path.join(os.tmpdir(), "morvel-faults-"));
  try {
    for (const suffix of ["", "-wal", "-journal"]) {
      const file = path.join(folder, `faults.db${suffix}`);
      if (existsSync(file)) copyFileSync(file, path.join(copy, `faults.db${suffix}`));
    }
    const sql =
      "pragma integrity_check; select '--'; select txn, count(*), min(size), max(size) from entry group by txn;";
    const out = execFileSync("sqlite3", [path.join(copy, "faults.db"), sql], { maxBuffer: 64 << 20 }).toString();
    const [integrity, rest = ""] = out.split("--\n");
    const rows = new Map<number, number>();
    const partial: number[] = [];
    for (const line of rest.trim().split("\n").filter(Boolean)) {
      const [txn, count, min, max] = line.split("|").map(Number) as [number, number, number, number];
      rows.set(txn, count);
      if (count !== min || min !== max) partial.push(txn);
    }
    return { integrity: integrity!.trim(), partial, rows };
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
};

/** WebKit's network process of the host. */
export const networkProcesses = (host: number): number[] =>
  children(host).filter((pid) => commandLine(pid).includes("WebKitNetworkProcess"));
