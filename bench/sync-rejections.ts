/**
 * What forged changes cost a device. First, one rejection with 10 to 100,000
 * rejected timestamps already remembered, beside the count of them that
 * every rejection used to run, measured on the same table. Then a relay
 * holding 100,050 forged changes and 5 valid ones, joined by an empty
 * device: the time until the valid ones are stored and the exchange has
 * ended, beside the same relay without the forged ones. Last, what forged
 * changes cost an hour later, summed up in stretches past the bound (each
 * stretch fetched again within a quarter of an hour, so that it keeps a
 * genuine change back no longer), beside the same forgeries each
 * remembered by itself.
 * Run: npx tsx bench/sync-rejections.ts
 */
import os from "node:os";
import { idToIdBytes } from "../web/store/types/Id";
import { createRandomBytes } from "../web/store/types/Random";
import { getOrThrow } from "../web/store/types/Result";
import { sqlStatement } from "../web/store/sql/Sql";
import { openCountedMemoryDatabase } from "../web/store/sql/SqlDatabase.testing";
import { createClock } from "../web/store/timestamps/Clock";
import { createInitialTimestamp, type Counter, type Millis, type NodeId, type Timestamp } from "../web/store/timestamps/Timestamp";
import { createTimestampIndex } from "../web/store/timestamps/TimestampIndex";
import { encryptChange } from "../web/store/sync/ChangeEncryption";
import { createMutex } from "../web/store/sync/Mutex";
import { createAppOwner, createOwnerSecret } from "../web/store/sync/OwnerKeys";
import { createSymmetricCrypto } from "../web/store/sync/SymmetricCrypto";
import type { SyncTimers } from "../web/store/sync/RelayWatch";
import { createSyncStorage } from "../web/store/sync/SyncStorage";
import { applyDbSchema, createQuarantineTable, createStoreTables } from "../web/store/worker/SchemaUpkeep";
import { createRelayCore } from "../tests/relay/RelayCore";
import { countedSockets, settled } from "../tests/relay/CountedSockets";
import { createTestDevice, testSchema, waitFor } from "../tests/relay/TestDevice";
import { startClockedDevice } from "../tests/relay/ClockedDevice";
import { startTestRelay } from "../tests/relay/TestRelay";
import { encryptedRecipeChanges } from "./encryptedRecipeChanges";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const owner = createAppOwner(createOwnerSecret(randomBytes));
const ownerBytes = idToIdBytes(owner.id);

const damagedCopy = (change: Uint8Array): Uint8Array => {
  const bytes = change.slice();
  bytes[bytes.length - 1]! ^= 1;
  return bytes;
};

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** One first rejection with `remembered` timestamps in the memory: median time and engine steps, and the old count's time. */
const rejectionCost = async (remembered: number) => {
  const { sqlite, steps } = await openCountedMemoryDatabase();
  const initial = createInitialTimestamp(randomBytes);
  getOrThrow(createStoreTables(sqlite, owner, initial));
  getOrThrow(applyDbSchema(sqlite, testSchema));
  getOrThrow(createQuarantineTable(sqlite));
  const now = Date.now();
  const storage = createSyncStorage({
    sqlite,
    timestampIndex: createTimestampIndex({ sqlite, random: { next: Math.random }, onStorageError: () => {} }),
    clock: createClock(initial, () => ({ ok: true, value: undefined })),
    time: { now: () => now },
    maxDrift: 300_000,
    dbSchema: testSchema,
    crypto,
    mutex: createMutex(),
    getOwner: (id) => (id === owner.id ? owner : null),
    onError: () => {},
    onReceive: () => {},
    maxRejectedTimestamps: 1_000_000,
    yieldToPage: () => Promise.resolve(),
  });
  getOrThrow(sqlite.exec(sqlStatement`
    with recursive n(i) as (select 1 union all select i + 1 from n where i < ${remembered})
    insert into darvo_rejected_timestamp ("ownerId", "timestamp", "attempts", "retryAt", "error")
    select ${ownerBytes}, randomblob(16), 1, ${now + 60_000} + i, 'SymmetricCryptoDecryptError' from n;`));
  const samples = 200;
  const messages = Array.from({ length: samples + 1 }, (_, i) => {
    const timestamp: Timestamp = { millis: (now - 1_000 + i) as Millis, counter: 0 as Counter, nodeId: "00000000000000ab" as NodeId };
    return { timestamp, change: damagedCopy(encryptChange(crypto, { timestamp, change: recipe(i) }, owner.encryptionKey)) };
  });
  // The statements are prepared by the first.
  await storage.writeMessages(ownerBytes, [messages[0]!]);
  const times: number[] = [];
  let engineSteps: number | null = null;
  for (const message of messages.slice(1)) {
    const before = steps();
    const started = performance.now();
    await storage.writeMessages(ownerBytes, [message]);
    times.push(performance.now() - started);
    engineSteps ??= steps() - before;
  }
  const counts: number[] = [];
  for (let i = 0; i < 20; i++) {
    const started = performance.now();
    getOrThrow(sqlite.exec(sqlStatement.prepared`
      select count(*) as "n" from darvo_rejected_timestamp where "ownerId" = ${ownerBytes};`));
    counts.push(performance.now() - started);
  }
  sqlite.dispose();
  return { rejection: median(times), engineSteps, oldCount: median(counts) };
};

const recipe = (i: number) =>
  ({
    table: "recipes",
    id: "AAAAAAAAAAAAAAAAAAAAAA",
    values: { title: `Forged ${i}`, description: "Not what the owner wrote." },
    isInsert: true,
    isDelete: null,
  }) as unknown as Parameters<typeof encryptChange>[1]["change"];

/** Timers that never fire: retries and probes stay out of the first exchange. */
const stillTimers: SyncTimers = { setTimeout: () => 0, clearTimeout: () => {} };

/** An empty device joins a relay holding `forged` damaged changes and 5 valid ones spread among them. */
const joining = async (forged: number) => {
  const valid = encryptedRecipeChanges(randomBytes, owner, forged + 5);
  const step = Math.floor((forged + 5) / 5);
  const changes = valid.map((change, i) =>
    i % step === step - 1 && i < 5 * step ? change : { timestamp: change.timestamp, change: damagedCopy(change.change) },
  );
  const relay = await startTestRelay(createRelayCore());
  relay.core.storage.insert(ownerBytes, forged === 0 ? valid : changes);
  const now = Date.now();
  const started = performance.now();
  const sockets = countedSockets();
  const device = await createTestDevice(owner, relay.url, {
    createWebSocket: sockets.createWebSocket,
    yieldToPage: sockets.yieldToPage,
    time: { now: () => now },
    timers: stillTimers,
  });
  await waitFor(() => relay.traffic.received > 0, 60_000, "the device to join");
  let stored: number | null = null;
  const watching = setInterval(() => {
    if (stored === null && device.rows().length >= 5) stored = performance.now() - started;
  }, 20);
  // With these timers nothing starts an exchange again once it has ended.
  await settled(relay, sockets, 1_800_000);
  clearInterval(watching);
  if (stored === null && device.rows().length >= 5) stored = performance.now() - started;
  const ended = performance.now() - started;
  const remembered = device.sqlite.exec(sqlStatement`select count(*) as "n" from darvo_rejected_timestamp;`);
  const figures = {
    stored,
    valid: device.rows().length,
    ended,
    messages: relay.traffic.received + relay.traffic.sent,
    megabytes: (relay.traffic.receivedBytes + relay.traffic.sentBytes) / 1e6,
    remembered: remembered.ok ? (remembered.value.rows[0]!["n"] as number) : NaN,
    errors: [...new Set(device.errors.map((e) => e.type))],
  };
  await device.stop();
  await relay.stop();
  return figures;
};

/**
 * A device that joined a relay holding `forged` damaged changes and 5 valid
 * ones, with at most `bound` rejections remembered one by one: the second
 * hour after it joined, on a fake clock.
 */
const hourLater = async (forged: number, bound: number) => {
  const minute = 60_000;
  const start = Date.now();
  const valid = encryptedRecipeChanges(randomBytes, owner, forged + 5);
  const step = Math.floor((forged + 5) / 5);
  const core = createRelayCore();
  core.storage.insert(
    ownerBytes,
    valid.map((change, i) =>
      i % step === step - 1 && i < 5 * step ? change : { timestamp: change.timestamp, change: damagedCopy(change.change) },
    ),
  );
  const cleanup: Array<() => Promise<void>> = [];
  const { device, relay, advance } = await startClockedDevice(core, owner, { cleanup, start, maxRejectedTimestamps: bound });
  await advance(60 * minute);
  const before = { messages: relay.traffic.received + relay.traffic.sent, bytes: relay.traffic.receivedBytes + relay.traffic.sentBytes };
  const started = performance.now();
  await advance(60 * minute);
  const figures = {
    valid: device.rows().length,
    errors: [...new Set(device.errors.map((e) => e.type))],
    seconds: (performance.now() - started) / 1000,
    messages: relay.traffic.received + relay.traffic.sent - before.messages,
    megabytes: (relay.traffic.receivedBytes + relay.traffic.sentBytes - before.bytes) / 1e6,
  };
  for (const step of cleanup.reverse()) await step();
  return figures;
};

console.log(`load ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} on ${os.cpus().length} cores`);
// The engine's code warmed up before anything is timed.
await rejectionCost(10);
console.log("one first rejection, by rejected timestamps remembered:");
for (const remembered of [10, 1_000, 50_000, 100_000]) {
  const cost = await rejectionCost(remembered);
  console.log(
    `  ${remembered.toLocaleString("en").padStart(7)}: ${cost.rejection.toFixed(3)} ms, ${cost.engineSteps} engine steps` +
      `   (the count every rejection ran before: ${cost.oldCount.toFixed(3)} ms)`,
  );
}
for (const forged of [0, 100_050]) {
  const figures = await joining(forged);
  console.log(
    `${forged.toLocaleString("en").padStart(7)} forged and 5 valid: ` +
      `${figures.stored === null ? `${figures.valid} valid stored` : `valid stored after ${(figures.stored / 1000).toFixed(1)} s`}, ` +
      `exchange ended after ${(figures.ended / 1000).toFixed(1)} s, ${figures.messages} messages, ${figures.megabytes.toFixed(1)} MB, ` +
      `${figures.remembered.toLocaleString("en")} remembered, reported: ${figures.errors.join(", ") || "nothing"}`,
  );
}
const forgedLater = Number(process.argv[2] ?? 10_000);
for (const [what, bound] of [
  ["each remembered by itself", 1_000_000],
  ["summed up in stretches past the bound", 0],
] as const) {
  const figures = await hourLater(forgedLater, bound);
  console.log(
    `${forgedLater.toLocaleString("en")} forged, ${what}: the second hour after joining took ${figures.seconds.toFixed(1)} s of work, ` +
      `${figures.messages} messages, ${figures.megabytes.toFixed(2)} MB (${figures.valid} valid stored; reported: ${figures.errors.join(", ")})`,
  );
}
console.log(`load ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
