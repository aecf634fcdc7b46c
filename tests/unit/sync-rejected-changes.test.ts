/**
 * Changes a relay serves damaged, over a real WebSocket on a fake clock: one
 * damaged once is fetched again after a wait and the genuine one stored;
 * many damaged for good cost a few messages a minute, not a loop.
 */
import { afterEach, describe, expect, test } from "vitest";
import type { DbChange } from "../../web/store/types/dbChange";
import { createId, idToIdBytes } from "../../web/store/types/id";
import { createRandomBytes } from "../../web/store/types/random";
import { encryptChange } from "../../web/store/sync/changeEncryption";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { createAppOwner, createOwnerSecret, type AppOwner } from "../../web/store/sync/ownerKeys";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import { relayWatchLimits } from "../../web/store/sync/relayWatch";
import { compareBytes, timestampToBytes, type Counter, type Millis, type NodeId, type Timestamp } from "../../web/store/timestamps/timestamp";
import { startClockedDevice, type ClockedDevice } from "../relay/ClockedDevice";
import { forgetLost } from "../relay/CountedSockets";
import { createRelayCore, type RelayCore } from "../relay/RelayCore";
import { createMemoryTimestampStorage, type StoredChange } from "../relay/MemoryTimestampStorage";
import { waitFor } from "../relay/TestDevice";
import { sqlStatement } from "../../web/store/sql/sql";
import { getOrThrow } from "../../web/store/types/result";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const minute = 60_000;

const recipe = (title: string): DbChange =>
  ({ table: "recipes", id: createId(randomBytes), values: { title }, isInsert: true, isDelete: null }) as DbChange;

const stampAt = (millis: number): Timestamp => ({
  millis: millis as Millis,
  counter: 0 as Counter,
  nodeId: "00000000000000ab" as NodeId,
});

const sealed = (owner: AppOwner, timestamp: Timestamp, title: string): StoredChange => ({
  timestamp: timestampToBytes(timestamp),
  change: encryptChange(crypto, { timestamp, change: recipe(title) }, owner.encryptionKey),
});

const damaged = (change: StoredChange): StoredChange => {
  const bytes = change.change.slice();
  bytes[bytes.length - 1]! ^= 1;
  return { timestamp: change.timestamp, change: bytes };
};

let cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

interface Setup extends ClockedDevice<RelayCore> {
  readonly messages: () => number;
}

/** A relay holding `changes` for a new owner, and a device joining it. */
const setUp = async (
  owner: AppOwner,
  core: RelayCore,
  changes: ReadonlyArray<StoredChange>,
  start: number,
  maxRejectedTimestamps?: number,
): Promise<Setup> => {
  core.storage.insert(idToIdBytes(owner.id), changes);
  const joined = await startClockedDevice(core, owner, {
    cleanup,
    start,
    joined: () => core.subscriberCount(owner.id) === 1,
    ...(maxRejectedTimestamps !== undefined ? { maxRejectedTimestamps } : {}),
  });
  return { ...joined, messages: () => joined.relay.traffic.received + joined.relay.traffic.sent };
};

describe("a change the relay served damaged once", () => {
  test.each(["the same connection", "the next connection"])(
    "is fetched again over %s once its wait is over, and the genuine one is stored",
    async (over) => {
      const owner = createAppOwner(createOwnerSecret(randomBytes));
      const start = Date.now();
      const valid = Array.from({ length: 20 }, (_, i) => sealed(owner, stampAt(start - minute + i), `Valid ${i}`));
      const genuine = sealed(owner, stampAt(start - minute + 100), "Genuine");
      // The relay hands out a bit-flipped copy the first time only.
      let reads = 0;
      const storage = createMemoryTimestampStorage();
      const core = createRelayCore({
        ...storage,
        readDbChange: (ownerBytes, timestamp) => {
          const change = storage.readDbChange(ownerBytes, timestamp);
          if (compareBytes(timestamp, genuine.timestamp) !== 0 || !change) return change;
          return reads++ === 0 ? damaged({ timestamp, change }).change : change;
        },
      });
      const { device, relay, sockets, advance } = await setUp(owner, core, [...valid, genuine], start);

      expect(device.rows().length).toBe(20);
      expect(device.errors.map((e) => e.type)).toEqual(["SymmetricCryptoDecryptError"]);
      // A local write and its confirmation meanwhile do not bring it sooner.
      device.mutate([recipe("Local")]);
      await advance(30_000);
      expect(reads).toBe(1);
      expect(device.rows().length).toBe(21);

      if (over === "the next connection") {
        await relay.stop();
        forgetLost(relay, sockets);
        await advance(minute);
        await relay.restart();
        await waitFor(() => device.rows().length === 22, 20_000, "the genuine change");
      } else {
        await advance(31_000);
        expect(relay.connectionCount()).toBe(1);
      }
      expect(device.rows().length).toBe(22);
      expect(device.rows().map((row) => row["title"])).toContain("Genuine");
      expect(reads).toBe(2);
      expect(device.errors.length).toBe(1);
    },
    60_000,
  );
});

describe("150 changes damaged for good beside 20 valid ones", () => {
  test("the valid ones arrive, and after the first minute the relay exchange costs a few messages a minute", async () => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const start = Date.now();
    const changes = Array.from({ length: 170 }, (_, i) => {
      const change = sealed(owner, stampAt(start - 10 * minute + i * 7), `Recipe ${i}`);
      return i % 17 < 15 ? damaged(change) : change;
    });
    const { device, advance, messages } = await setUp(owner, createRelayCore(), changes, start);
    expect(device.rows().length).toBe(20);
    // A local change stays to be confirmed until an exchange ends in agreement.
    device.mutate([recipe("Local")]);
    await advance(minute);

    const perMinute: number[] = [];
    for (let m = 1; m <= 20; m++) {
      const before = messages();
      await advance(minute);
      perMinute.push(messages() - before);
    }
    expect(device.rows().length).toBe(21);
    expect(Math.max(...perMinute)).toBeLessThanOrEqual(6);
    // The waits grow: the last ten minutes cost less than the first ten.
    const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
    expect(sum(perMinute.slice(10))).toBeLessThan(sum(perMinute.slice(0, 10)));
    expect(new Set(device.errors.map((e) => e.type))).toEqual(new Set(["SymmetricCryptoDecryptError"]));
  }, 60_000);
});

describe("more changes damaged for good than fit in the rounds an exchange may go without progress", () => {
  test("the exchange goes on until it has them all, and the valid ones among them arrive", async () => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const start = Date.now();
    // About 25 fill a relay's answer: 900 take some 36 rounds.
    const padding = "x".repeat(40_000);
    const changes = Array.from({ length: 905 }, (_, i) => {
      const timestamp = stampAt(start - 10 * minute + i * 7);
      const change = recipe(`Recipe ${i}`);
      if (i % 181 === 180) return sealed(owner, timestamp, `Valid ${i}`);
      const values = { ...change.values, description: padding };
      return damaged({
        timestamp: timestampToBytes(timestamp),
        change: encryptChange(crypto, { timestamp, change: { ...change, values } as DbChange }, owner.encryptionKey),
      });
    });
    const { device, relay } = await setUp(owner, createRelayCore(), changes, start);
    expect(device.errors.map((e) => e.type)).toEqual(["SymmetricCryptoDecryptError"]);
    expect(device.rows().length).toBe(5);
    expect(relay.traffic.sent).toBeGreaterThan(relayWatchLimits.quietRounds);
  }, 120_000);
});

describe("more changes damaged for good than the device remembers", () => {
  /**
   * 300 changes damaged for good beside 20 valid ones, and a local write
   * every two minutes: what each two minutes cost, and what the device said.
   */
  const watch = async (maxRejectedTimestamps?: number) => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const start = Date.now();
    const changes = Array.from({ length: 320 }, (_, i) => {
      const change = sealed(owner, stampAt(start - 10 * minute + i * 7), `Recipe ${i}`);
      return i % 16 < 15 ? damaged(change) : change;
    });
    const core = createRelayCore();
    const { device, relay, advance, messages } = await setUp(owner, core, changes, start, maxRejectedTimestamps);
    expect(device.rows().length).toBe(20);
    const bytes = () => relay.traffic.receivedBytes + relay.traffic.sentBytes;
    const rounds: Array<{ messages: number; bytes: number }> = [];
    for (let round = 0; round < 15; round++) {
      const before = { messages: messages(), bytes: bytes() };
      device.mutate([recipe(`Local ${round}`)]);
      await advance(2 * minute);
      rounds.push({ messages: messages() - before.messages, bytes: bytes() - before.bytes });
    }
    return {
      rounds,
      relayHolds: core.storage.timestamps(idToIdBytes(owner.id)).length,
      errors: device.errors.map((e) => e.type),
      statuses: device.statuses,
    };
  };

  test("each write is confirmed, none is reported unconfirmed, and they cost little more than with every rejection remembered", async () => {
    const past = await watch(200);
    const within = await watch();
    for (const run of [past, within]) {
      expect(run.relayHolds).toBe(320 + 15);
      expect(run.errors).not.toContain("RelayUnconfirmedError");
      expect(run.statuses.some((status) => status.unconfirmedChanges)).toBe(false);
    }
    const total = (rounds: ReadonlyArray<{ messages: number; bytes: number }>) =>
      rounds.slice(1).reduce((sum, round) => ({ messages: sum.messages + round.messages, bytes: sum.bytes + round.bytes }));
    expect(total(past.rounds).messages).toBeLessThanOrEqual(total(within.rounds).messages * 1.25);
    expect(total(past.rounds).bytes).toBeLessThanOrEqual(total(within.rounds).bytes * 1.25);
    // Once the first tries are over, a write costs its own few messages and no refetch; past the
    // bound the stretch is fetched again once a quarter of an hour, lest it hide a genuine change.
    const refetches = (rounds: ReadonlyArray<{ messages: number; bytes: number }>) =>
      rounds.filter((round) => round.messages > 6 || round.bytes >= 8 * 1024).length;
    expect(refetches(within.rounds.slice(-5))).toBe(0);
    expect(refetches(past.rounds.slice(-7))).toBeLessThanOrEqual(1);
  }, 120_000);
});

describe("a relay that makes up a new forged change for every exchange", () => {
  test("a local write it holds is confirmed all the same, and never reported unconfirmed", async () => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const ownerBytes = idToIdBytes(owner.id);
    const start = Date.now();
    const valid = Array.from({ length: 40 }, (_, i) => sealed(owner, stampAt(start - 10 * minute + i * 1000), `Valid ${i}`));
    const core = createRelayCore();
    let forged = 0;
    const inventing: RelayCore = {
      ...core,
      handle: (bytes, from) => {
        // Somewhere among the changes the device holds already, so that every exchange finds it.
        if (decodeProtocolMessage(bytes).ranges.length > 0) {
          forged++;
          core.storage.insert(ownerBytes, [damaged(sealed(owner, stampAt(start - 10 * minute + forged * 97), `Forged ${forged}`))]);
        }
        core.handle(bytes, from);
      },
    };
    const { device, advance } = await setUp(owner, inventing, valid, start);
    expect(device.rows().length).toBe(40);

    device.mutate([recipe("Local")]);
    await advance(5 * minute);
    expect(core.storage.timestamps(ownerBytes).length).toBe(40 + forged + 1);
    expect(forged).toBeGreaterThan(5);
    expect(device.errors.map((e) => e.type)).not.toContain("RelayUnconfirmedError");
    expect(device.statuses.some((status) => status.unconfirmedChanges)).toBe(false);
  }, 60_000);
});

describe("a change under a timestamp out of range among valid ones", () => {
  test("the valid ones are stored, the bad one is remembered and reported once, and a local write the relay holds is confirmed", async () => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const ownerBytes = idToIdBytes(owner.id);
    const start = Date.now();
    const valid = Array.from({ length: 5 }, (_, i) => sealed(owner, stampAt(start - minute + i), `Valid ${i}`));
    // Its 16 bytes are well formed; only its millis, 2^48 − 1, is no time at all.
    const outOfRange = sealed(owner, stampAt(2 ** 48 - 1), "Out of range");
    const core = createRelayCore();
    const { device, advance, messages } = await setUp(owner, core, [...valid, outOfRange], start);
    expect(device.rows().length).toBe(5);
    expect(device.errors).toMatchObject([{ type: "ProtocolInvalidDataError", error: { message: "Invalid Millis" } }]);
    expect(getOrThrow(device.sqlite.exec(sqlStatement`select count(*) as n from darvo_rejected_timestamp;`)).rows[0]!["n"]).toBe(1);

    device.mutate([recipe("Local")]);
    await advance(minute);
    const perMinute: number[] = [];
    for (let m = 0; m < 5; m++) {
      const before = messages();
      await advance(minute);
      perMinute.push(messages() - before);
    }
    expect(core.storage.timestamps(ownerBytes).length).toBe(5 + 1 + 1);
    expect(device.rows().length).toBe(6);
    expect(device.statuses.some((status) => status.unconfirmedChanges)).toBe(false);
    expect(device.errors.map((e) => e.type)).toEqual(["ProtocolInvalidDataError"]);
    // It is fetched again now and then, as a damaged change is: no round of its own every few seconds.
    expect(Math.max(...perMinute)).toBeLessThanOrEqual(6);
  }, 60_000);
});

describe("a genuine change among more forgeries than the device remembers one by one", () => {
  // A stretch is fetched again after 1, 2, 4 and 8 minutes, then every 15: after an hour its waits
  // are at their longest, as after a day, at a few of a day's fetches.
  const hour = 60 * minute;
  const longestStretchWait = 15 * minute;
  const at = (start: number, i: number) => start - 10 * minute + i * 7;
  // 300 changes damaged for good beside 20 valid ones, every 16th: past a bound of 200 the last 100 are summed up in stretches.
  const interleaved = { count: 320, isValid: (i: number) => i % 16 === 15, padding: "", bound: 200 };
  // 5 valid changes, then 100 forged ones so large that fetching them again takes several messages: one stretch.
  const large = { count: 105, isValid: (i: number) => i < 5, padding: "x".repeat(40_000), bound: 0 };

  test.each([
    {
      genuine: "inside a stretch of forgeries",
      relay: interleaved,
      forgedLater: () => [],
      writtenAt: (start: number) => at(start, 300) + 3,
      wait: longestStretchWait,
    },
    {
      genuine: "near the end of a stretch of forgeries that takes many messages to fetch",
      relay: large,
      forgedLater: () => [],
      writtenAt: (start: number) => at(start, 95) + 3,
      wait: longestStretchWait,
    },
    {
      genuine: "written a minute ago, beside forgeries at millis 1 and 2^48 − 2",
      relay: interleaved,
      forgedLater: () => [1, 2 ** 48 - 2],
      writtenAt: (_start: number, now: number) => now - minute,
      // They make stretches of their own: nothing keeps it back.
      wait: 0,
    },
    {
      genuine: "written a minute ago, under forgeries from after the last stored change to 2^48 − 2",
      relay: interleaved,
      forgedLater: (start: number) => [at(start, 330), 2 ** 48 - 2],
      writtenAt: (_start: number, now: number) => now - minute,
      wait: longestStretchWait,
    },
  ])("$genuine, after an hour of them, arriving by reconciliation, waits at most $wait ms", async ({ relay: holds, forgedLater, writtenAt, wait }) => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const ownerBytes = idToIdBytes(owner.id);
    const start = Date.now();
    const changes = Array.from({ length: holds.count }, (_, i) => {
      if (holds.isValid(i)) return sealed(owner, stampAt(at(start, i)), `Recipe ${i}`);
      const timestamp = stampAt(at(start, i));
      const change = { ...recipe(`Forged ${i}`), values: { title: `Forged ${i}`, description: holds.padding } } as DbChange;
      return damaged({ timestamp: timestampToBytes(timestamp), change: encryptChange(crypto, { timestamp, change }, owner.encryptionKey) });
    });
    const core = createRelayCore();
    const { device, relay, sockets, clock, advance } = await setUp(owner, core, changes, start, holds.bound);
    const valid = changes.filter((_, i) => holds.isValid(i)).length;
    expect(device.rows().length).toBe(valid);
    core.storage.insert(ownerBytes, forgedLater(start).map((millis) => damaged(sealed(owner, stampAt(millis), "Forged later"))));
    await advance(hour);

    // Another device wrote it while this one's connection was down; the next one brings it.
    const genuine = sealed(owner, { ...stampAt(writtenAt(start, clock.now())), nodeId: "00000000000000cd" as NodeId }, "Genuine");
    core.storage.insert(ownerBytes, [genuine]);
    const written = clock.now();
    await relay.stop();
    await waitFor(() => core.subscriberCount(owner.id) === 0, 10_000, "the connection to close");
    forgetLost(relay, sockets);
    await relay.restart();
    await waitFor(() => core.subscriberCount(owner.id) === 1, 20_000, "the next connection");
    await advance(0);
    while (!device.rows().some((row) => row["title"] === "Genuine") && clock.now() - written < 2 * wait + minute) {
      await advance(10_000);
    }
    expect(device.rows().map((row) => row["title"])).toContain("Genuine");
    // A probe's round (10 s) on top of the stretch's wait.
    expect(clock.now() - written).toBeLessThanOrEqual(wait + 10_000);
  }, 120_000);
});
