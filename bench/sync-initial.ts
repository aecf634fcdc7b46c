/**
 * Initial sync of 10,000, 50,000 and 100,000 changes from the test relay into
 * an empty device over loopback: the time until every row is stored, the time
 * per 1,000 changes (flat when the cost grows linearly), and the longest the
 * device's thread (the database worker's, here Node's) was blocked meanwhile,
 * which is what a page request waits behind sync at worst.
 * The relay runs in a process of its own, so that only the device's work
 * counts in its thread's blocks.
 * Run: npx tsx bench/sync-initial.ts [--trace] [sizes...]
 * With --trace, the five longest blocks of each run are broken down: time in
 * SQL by statement, in transactions of received changes, and in the handling
 * of relay messages outside them.
 */
import { execSync, spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { monitorEventLoopDelay } from "node:perf_hooks";
import { idToIdBytes } from "../web/store/types/Id";
import { createRandomBytes } from "../web/store/types/Random";
import { createAppOwner, createOwnerSecret } from "../web/store/sync/OwnerKeys";
import { getOrThrow } from "../web/store/types/Result";
import { sqlStatement } from "../web/store/sql/Sql";
import { createTestDevice, waitFor } from "../tests/relay/TestDevice";
import { startTestRelay } from "../tests/relay/TestRelay";
import { encryptedRecipeChanges } from "./encryptedRecipeChanges";
import WebSocket from "ws";
import { createWebSocketTransport, type CreateWebSocketTransport, type SocketConstructor } from "../web/store/sync/RelayConnection";
import type { SqlDatabase } from "../web/store/sql/SqlDatabase";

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
 * What the thread did between two ticks of a 1 ms timer: every block longer
 * than `over` ms is kept with its time per kind of work.
 */
const createTracer = (over: number) => {
  let work = new Map<string, number>();
  let last = performance.now();
  const blocks: Array<{ readonly millis: number; readonly work: Map<string, number> }> = [];
  const add = (kind: string, millis: number) => work.set(kind, (work.get(kind) ?? 0) + millis);
  const timed = <T>(kind: string, run: () => T): T => {
    const began = performance.now();
    try {
      return run();
    } finally {
      add(kind, performance.now() - began);
    }
  };
  const tick = setInterval(() => {
    const now = performance.now();
    if (now - last > over) blocks.push({ millis: now - last, work });
    work = new Map();
    last = now;
  }, 1);
  let depth = 0;
  /** Times SQL outside transactions by statement, and whole transactions as one. */
  const watchSqlite = (sqlite: SqlDatabase) => {
    const { exec, transaction } = sqlite;
    Object.assign(sqlite, {
      exec: (query: Parameters<SqlDatabase["exec"]>[0]) =>
        depth > 0 ? exec(query) : timed(`sql ${query.sql.replace(/\s+/g, " ").trim().slice(0, 60)}`, () => exec(query)),
      transaction: (callback: () => never) => {
        depth++;
        try {
          return timed("transaction of received changes", () => transaction(callback));
        } finally {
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
    for (const block of [...blocks].sort((a, b) => b.millis - a.millis).slice(0, 5)) {
      const parts = [...block.work].sort((a, b) => b[1] - a[1]).slice(0, 4);
      console.log(`  block ${block.millis.toFixed(0)} ms: ${parts.map(([kind, ms]) => `${kind} ${ms.toFixed(0)} ms`).join("; ")}`);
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
  // A cheap look at the history's last row: counting it would itself block for long.
  const stored = () =>
    (getOrThrow(device.sqlite.exec(sqlStatement`select max(rowid) as "n" from darvo_history;`)).rows[0]!["n"] as number | null) ?? 0;
  await waitFor(() => stored() >= count * 6, 30 * 60_000, "the initial sync");
  const elapsed = performance.now() - started;
  blocks.disable();
  tracer?.report();
  if (device.rows().length !== count || device.errors.length > 0) throw new Error("initial sync incomplete");
  await device.stop();
  relay.stop();
  return { elapsed, longestBlock: blocks.max / 1e6 };
};

if (process.argv[2] === "--relay") {
  await serveRelay(Number(process.argv[3]), Uint8Array.from(Buffer.from(process.argv[4]!, "hex")));
} else {
const trace = process.argv.includes("--trace");
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
console.log(`load: ${execSync("uptime").toString().trim()}`);
for (const count of sizes.length > 0 ? sizes : [10_000, 50_000, 100_000]) {
  const { elapsed, longestBlock } = await initialSync(count, trace);
  const idle = await idleBlock(10_000);
  console.log(
    `${count.toLocaleString("en").padStart(7)} changes: ${(elapsed / 1000).toFixed(1).padStart(6)} s, ` +
      `${((elapsed / count) * 1000).toFixed(0).padStart(4)} ms per 1,000, longest block ${longestBlock.toFixed(0).padStart(5)} ms ` +
      `(idle thread over 10 s just after: ${idle.toFixed(0)} ms)`,
  );
}
console.log(`load: ${execSync("uptime").toString().trim()}`);
}
