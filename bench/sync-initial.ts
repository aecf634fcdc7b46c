/**
 * Initial sync of 10,000, 50,000 and 100,000 changes from the test relay into
 * an empty device over loopback: the time until every row is stored, the time
 * per 1,000 changes (flat when the cost grows linearly), and the longest the
 * device's thread (the database worker's, here Node's) was blocked meanwhile,
 * which is what a page request waits behind sync at worst.
 * The relay runs in a process of its own, so that only the device's work
 * counts in its thread's blocks.
 * Run: npx tsx bench/sync-initial.ts [sizes...]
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

const initialSync = async (count: number) => {
  const secret = createOwnerSecret(randomBytes);
  const owner = createAppOwner(secret);
  const relay = await startRelayProcess(count, secret);
  const blocks = monitorEventLoopDelay({ resolution: 5 });
  const started = performance.now();
  const device = await createTestDevice(owner, relay.url);
  // From the moment the device asks the relay: opening its database is no sync work.
  blocks.enable();
  // A cheap look at the history's last row: counting it would itself block for long.
  const stored = () =>
    (getOrThrow(device.sqlite.exec(sqlStatement`select max(rowid) as "n" from darvo_history;`)).rows[0]!["n"] as number | null) ?? 0;
  await waitFor(() => stored() >= count * 6, 30 * 60_000, "the initial sync");
  const elapsed = performance.now() - started;
  blocks.disable();
  if (device.rows().length !== count || device.errors.length > 0) throw new Error("initial sync incomplete");
  await device.stop();
  relay.stop();
  return { elapsed, longestBlock: blocks.max / 1e6 };
};

if (process.argv[2] === "--relay") {
  await serveRelay(Number(process.argv[3]), Uint8Array.from(Buffer.from(process.argv[4]!, "hex")));
} else {
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
console.log(`load: ${execSync("uptime").toString().trim()}`);
for (const count of sizes.length > 0 ? sizes : [10_000, 50_000, 100_000]) {
  const { elapsed, longestBlock } = await initialSync(count);
  const idle = await idleBlock(10_000);
  console.log(
    `${count.toLocaleString("en").padStart(7)} changes: ${(elapsed / 1000).toFixed(1).padStart(6)} s, ` +
      `${((elapsed / count) * 1000).toFixed(0).padStart(4)} ms per 1,000, longest block ${longestBlock.toFixed(0).padStart(5)} ms ` +
      `(idle thread over 10 s just after: ${idle.toFixed(0)} ms)`,
  );
}
console.log(`load: ${execSync("uptime").toString().trim()}`);
}
