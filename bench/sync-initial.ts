/**
 * Initial sync of 10,000, 50,000 and 100,000 changes from the test relay into
 * an empty device over loopback: the time until every row is stored, the time
 * per 1,000 changes (flat when the cost grows linearly), and the longest the
 * device's thread (the database worker's, here Node's) was blocked meanwhile,
 * which is what a page request waits behind sync at worst.
 * The relay runs in a process of its own, so that only the device's work
 * counts in its thread's blocks.
 * Two baselines: the longest hold-up of the same thread idling for 10 s just
 * after, and, during the sync itself, that of a second thread doing plain
 * work in pieces as long as a slice of received changes is meant to take,
 * one every two such spans (what pieces of that length are held up by on
 * this machine under its load at that time).
 * Run: npx tsx bench/sync-initial.ts [--trace] [sizes...]
 * With --trace, the five longest blocks of each run are broken down: time in
 * SQL by statement, in transactions of received changes (with their
 * statements and processor time), in the handling of relay messages outside
 * them, and in garbage collection.
 */
import { execSync, spawn } from "node:child_process";
import { Worker } from "node:worker_threads";
import { createInterface } from "node:readline";
import { constants, monitorEventLoopDelay, PerformanceObserver } from "node:perf_hooks";
import { idToIdBytes } from "../web/store/types/id";
import { createRandomBytes } from "../web/store/types/random";
import { createAppOwner, createOwnerSecret } from "../web/store/sync/ownerKeys";
import { getOrThrow } from "../web/store/types/result";
import { sqlStatement } from "../web/store/sql/sql";
import { createTestDevice, waitFor } from "../tests/relay/TestDevice";
import { startTestRelay } from "../tests/relay/TestRelay";
import { receiveSlices } from "../web/store/sync/syncStorage";
import { encryptedRecipeChanges } from "./encryptedRecipeChanges";
import WebSocket from "ws";
import { createWebSocketTransport, type CreateWebSocketTransport, type SocketConstructor } from "../web/store/sync/relayConnection";
import type { SqlDatabase } from "../web/store/sql/sqlDatabase";

const randomBytes = createRandomBytes();

/** In the relay's process: holds `count` changes for the owner of `secret` and prints its address. */
const serveRelay = async (count: number, secret: Uint8Array) => {
  const owner = createAppOwner(secret as Parameters<typeof createAppOwner>[0]);
  const relay = await startTestRelay();
  relay.core.storage.insert(idToIdBytes(owner.id), encryptedRecipeChanges(randomBytes, owner, count, 4));
  console.log(relay.url);
  process.stdin.resume();
  process.stdin.on("end", () => void relay.stop().then(() => process.exit(0)));
};

const startRelayProcess = async (count: number, secret: Uint8Array) => {
  const child = spawn("npx", ["tsx", import.meta.filename, "--relay", String(count), Buffer.from(secret).toString("hex")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const url = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).once("line", resolve);
    child.once("exit", (code) => reject(new Error(`the relay process ended with ${code}`)));
  });
  return { url, stop: () => child.stdin!.end() };
};

/** The baseline: the longest the same thread is held up with nothing to do, over `millis`. */
const idleBlock = async (millis: number) => {
  const blocks = monitorEventLoopDelay({ resolution: 5 });
  blocks.enable();
  const tick = setInterval(() => {}, 10);
  await new Promise((resolve) => setTimeout(resolve, millis));
  clearInterval(tick);
  blocks.disable();
  return blocks.max / 1e6;
};

/**
 * The second baseline, in a thread of its own beside the sync: pieces of
 * `piece` ms of plain work, each followed by as long a rest; `stop` gives
 * its longest hold-up.
 */
const startBusyThread = (piece: number) => {
  const thread = new Worker(
    `const { parentPort } = require("node:worker_threads");
    const { monitorEventLoopDelay } = require("node:perf_hooks");
    const blocks = monitorEventLoopDelay({ resolution: 5 });
    blocks.enable();
    let sum = 0, running = true;
    const work = () => {
      if (!running) return;
      const end = performance.now() + ${piece};
      while (performance.now() < end) for (let i = 0; i < 1000; i++) sum += Math.sqrt(i + sum);
      setTimeout(work, ${piece});
    };
    work();
    parentPort.once("message", () => { running = false; blocks.disable(); parentPort.postMessage(blocks.max / 1e6); });`,
    { eval: true },
  );
  return {
    stop: () =>
      new Promise<number>((resolve) => {
        thread.once("message", (longest: number) => void thread.terminate().then(() => resolve(longest)));
        thread.postMessage("stop");
      }),
  };
};

/**
 * What the thread did between two ticks of a 1 ms timer: every block longer
 * than `over` ms is kept with its time per kind of work.
 */
const createTracer = (over: number) => {
  let work = new Map<string, number>();
  let last = performance.now();
  const blocks: Array<{ readonly start: number; readonly millis: number; readonly work: Map<string, number> }> = [];
  const add = (kind: string, millis: number) => work.set(kind, (work.get(kind) ?? 0) + millis);
  const timed = <T>(kind: string, run: () => T): T => {
    const began = performance.now();
    try {
      return run();
    } finally {
      add(kind, performance.now() - began);
    }
  };
  // Collections are reported after the fact: they are matched to blocks by time.
  const collections: Array<{ readonly start: number; readonly end: number; readonly major: boolean }> = [];
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      collections.push({ start: entry.startTime, end: entry.startTime + entry.duration, major: (entry as PerformanceEntry & { detail?: { kind?: number } }).detail?.kind === constants.NODE_PERFORMANCE_GC_MAJOR });
    }
  });
  observer.observe({ entryTypes: ["gc"] });
  const tick = setInterval(() => {
    const now = performance.now();
    if (now - last > over) blocks.push({ start: last, millis: now - last, work });
    work = new Map();
    last = now;
  }, 1);
  let depth = 0;
  /** Times SQL outside transactions by statement, and whole transactions as one. */
  const watchSqlite = (sqlite: SqlDatabase) => {
    const { exec, transaction } = sqlite;
    Object.assign(sqlite, {
      exec: (query: Parameters<SqlDatabase["exec"]>[0]) =>
        depth > 0 ? (add("statements in transactions (count)", 1), exec(query)) : timed(`sql ${query.sql.replace(/\s+/g, " ").trim().slice(0, 60)}`, () => exec(query)),
      transaction: (callback: () => never) => {
        depth++;
        const cpu = process.cpuUsage();
        try {
          return timed("transaction of received changes", () => transaction(callback));
        } finally {
          const used = process.cpuUsage(cpu);
          add("processor time in those transactions", (used.user + used.system) / 1000);
          depth--;
        }
      },
    });
  };
  const createWebSocket: CreateWebSocketTransport = (address, handlers) =>
    createWebSocketTransport(
      address,
      { ...handlers, onMessage: (data) => timed("relay message, until its first wait", () => handlers.onMessage?.(data)) },
      { WebSocket: WebSocket as unknown as SocketConstructor, random: Math.random },
    );
  const report = () => {
    clearInterval(tick);
    const full = collections.filter((gc) => gc.major);
    console.log(
      `  ${collections.length} garbage collections, ${full.length} full (longest ${Math.max(0, ...full.map((gc) => gc.end - gc.start)).toFixed(0)} ms); ` +
        `heap now ${(process.memoryUsage().heapUsed / 2 ** 20).toFixed(0)} MiB`,
    );
    observer.disconnect();
    for (const block of [...blocks].sort((a, b) => b.millis - a.millis).slice(0, 5)) {
      const end = block.start + block.millis;
      for (const major of [true, false]) {
        const collecting = collections
          .filter((gc) => gc.major === major)
          .reduce((sum, gc) => sum + Math.max(0, Math.min(end, gc.end) - Math.max(block.start, gc.start)), 0);
        if (collecting > 0) block.work.set(major ? "full garbage collection" : "other garbage collection", collecting);
      }
      const parts = [...block.work].sort((a, b) => b[1] - a[1]).slice(0, 6);
      console.log(`  block ${block.millis.toFixed(0)} ms: ${parts.map(([kind, ms]) => (kind.endsWith("(count)") ? `${kind.replace(" (count)", "")} ${ms}` : `${kind} ${ms.toFixed(0)} ms`)).join("; ")}`);
    }
  };
  return { watchSqlite, createWebSocket, report };
};

const initialSync = async (count: number, trace: boolean) => {
  const secret = createOwnerSecret(randomBytes);
  const owner = createAppOwner(secret);
  const relay = await startRelayProcess(count, secret);
  const blocks = monitorEventLoopDelay({ resolution: 5 });
  const started = performance.now();
  const tracer = trace ? createTracer(40) : null;
  const device = await createTestDevice(owner, relay.url, tracer ? { createWebSocket: tracer.createWebSocket } : {});
  tracer?.watchSqlite(device.sqlite);
  // From the moment the device asks the relay: opening its database is no sync work.
  blocks.enable();
  const beside = startBusyThread(receiveSlices.budget);
  // A cheap look at the history's last row: counting it would itself block for long.
  const stored = () =>
    (getOrThrow(device.sqlite.exec(sqlStatement`select max(rowid) as "n" from darvo_history;`)).rows[0]!["n"] as number | null) ?? 0;
  await waitFor(() => stored() >= count * 6, 30 * 60_000, "the initial sync");
  const elapsed = performance.now() - started;
  blocks.disable();
  const busy = await beside.stop();
  tracer?.report();
  if (device.rows().length !== count || device.errors.length > 0) throw new Error("initial sync incomplete");
  await device.stop();
  relay.stop();
  return { elapsed, longestBlock: blocks.max / 1e6, busy };
};

if (process.argv[2] === "--relay") {
  await serveRelay(Number(process.argv[3]), Uint8Array.from(Buffer.from(process.argv[4]!, "hex")));
} else {
const trace = process.argv.includes("--trace");
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
console.log(`load: ${execSync("uptime").toString().trim()}`);
for (const count of sizes.length > 0 ? sizes : [10_000, 50_000, 100_000]) {
  const { elapsed, longestBlock, busy } = await initialSync(count, trace);
  const idle = await idleBlock(10_000);
  console.log(
    `${count.toLocaleString("en").padStart(7)} changes: ${(elapsed / 1000).toFixed(1).padStart(6)} s, ` +
      `${((elapsed / count) * 1000).toFixed(0).padStart(4)} ms per 1,000, longest block ${longestBlock.toFixed(0).padStart(5)} ms ` +
      `(a thread beside it doing ${receiveSlices.budget} ms pieces of plain work: ${busy.toFixed(0)} ms; this thread idle for 10 s just after: ${idle.toFixed(0)} ms)`,
  );
}
console.log(`load: ${execSync("uptime").toString().trim()}`);
}
