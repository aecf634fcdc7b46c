import { describe, expect, test } from "vitest";
import { createClock } from "../../web/store/timestamps/clock";
import type { DbChange } from "../../web/store/types/dbChange";
import { createId, idToIdBytes } from "../../web/store/types/id";
import { createRandomBytes } from "../../web/store/types/random";
import { getOrThrow, ok } from "../../web/store/types/result";
import { applyDbSchema, createQuarantineTable, createStoreTables } from "../../web/store/worker/schemaUpkeep";
import { sqlStatement } from "../../web/store/sql/sql";
import type { SqliteError } from "../../web/store/sql/sqliteError";
import type { SqlDatabase } from "../../web/store/sql/sqlDatabase";
import { openCountedMemoryDatabase, openMemoryDatabase } from "../../web/store/sql/sqlDatabase.testing";
import { createInitialTimestamp, timestampToBytes, type Counter, type Millis, type NodeId } from "../../web/store/timestamps/timestamp";
import { createTimestampIndex } from "../../web/store/timestamps/timestampIndex";
import { decryptChange, encryptChange } from "../../web/store/sync/changeEncryption";
import { createMutex } from "../../web/store/sync/mutex";
import { createAppOwner, createOwnerSecret } from "../../web/store/sync/ownerKeys";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import {
  createSyncStorage,
  receiveSlices,
  rejectionRetryDelay,
  stretchRetryDelay,
} from "../../web/store/sync/syncStorage";
import { testSchema } from "../relay/TestDevice";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const owner = createAppOwner(createOwnerSecret(randomBytes));
const ownerBytes = idToIdBytes(owner.id);

const setUp = async (
  registered = true,
  options: {
    time?: { now: () => number };
    onDeferred?: (ownerId: string, notBefore: number) => void;
    database?: SqlDatabase;
    maxRejectedTimestamps?: number;
  } = {},
) => {
  const sqlite = options.database ?? (await openMemoryDatabase());
  const initial = createInitialTimestamp(randomBytes);
  getOrThrow(createStoreTables(sqlite, owner, initial));
  getOrThrow(applyDbSchema(sqlite, testSchema));
  getOrThrow(createQuarantineTable(sqlite));
  const errors: unknown[] = [];
  let received = 0;
  const clock = createClock<SqliteError>(initial, () => ok());
  const storage = createSyncStorage({
    sqlite,
    timestampIndex: createTimestampIndex({ sqlite, random: { next: Math.random }, onStorageError: (e) => errors.push(e) }),
    clock,
    time: options.time ?? { now: Date.now },
    maxDrift: 300_000,
    dbSchema: testSchema,
    crypto,
    mutex: createMutex(),
    getOwner: (id) => (registered && id === owner.id ? owner : null),
    onError: (e) => errors.push(e),
    onReceive: () => received++,
    ...(options.onDeferred ? { onDeferred: options.onDeferred } : {}),
    ...(options.maxRejectedTimestamps !== undefined ? { maxRejectedTimestamps: options.maxRejectedTimestamps } : {}),
  });
  return { sqlite, storage, errors, clock, received: () => received };
};

const at = (millis: number, counter = 0) => ({ millis: millis as Millis, counter: counter as Counter, nodeId: "00000000000000cc" as NodeId });
const rowId = createId(randomBytes);
const changes: ReadonlyArray<DbChange> = [
  { table: "recipes", id: rowId, values: { title: "Stew", rating: 8 }, isInsert: true, isDelete: null },
  { table: "recipes", id: rowId, values: { servings: "6" }, isInsert: false, isDelete: true },
  { table: "notYetKnown", id: rowId, values: { colour: "red", picture: new Uint8Array([1, 2]) }, isInsert: false, isDelete: false },
] as unknown as ReadonlyArray<DbChange>;

describe("sync storage", () => {
  test("received changes are stored, and read back as the same changes, quarantined cells included", async () => {
    const { storage, errors, clock, received } = await setUp();
    const now = Date.now();
    const messages = changes.map((change, i) => {
      const timestamp = at(now - 1000 + i);
      return { timestamp, change: encryptChange(crypto, { timestamp, change }, owner.encryptionKey) };
    });
    expect(await storage.writeMessages(ownerBytes, messages)).toEqual(ok());
    expect(received()).toBe(1);
    expect(storage.getSize(ownerBytes)).toBe(3);
    expect(clock.get().millis).toBeGreaterThanOrEqual(now);

    changes.forEach((change, i) => {
      const timestamp = at(now - 1000 + i);
      const bytes = storage.readDbChange(ownerBytes, timestampToBytes(timestamp))!;
      expect(decryptChange(crypto, { timestamp, change: bytes }, owner.encryptionKey)).toEqual(ok(change));
    });
    expect(errors).toEqual([]);
  });

  test("changes for an owner not synced here are not stored", async () => {
    const unregistered = await setUp(false);
    const timestamp = at(Date.now());
    const message = { timestamp, change: encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey) };
    expect(await unregistered.storage.writeMessages(ownerBytes, [message])).toEqual(ok());
    expect(unregistered.storage.getSize(ownerBytes)).toBe(0);
    expect(unregistered.storage.readDbChange(ownerBytes, timestampToBytes(timestamp))).toBeNull();
  });

  test("a change that fails its checks is reported once, kept out of the index, asked for again after a growing wait, and replaced by a valid one", async () => {
    let now = Date.now();
    const retries: number[] = [];
    const { storage, errors, sqlite } = await setUp(true, { time: { now: () => now }, onDeferred: (_id, at) => retries.push(at) });
    const sealed = (millis: number) => {
      const timestamp = at(millis);
      return { timestamp, change: encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey) };
    };
    const valid = sealed(now - 10);
    const replayed = { timestamp: at(now - 9), change: valid.change };
    const start = now;
    expect(await storage.writeMessages(ownerBytes, [valid, replayed])).toEqual(ok());
    expect(storage.getSize(ownerBytes)).toBe(1);
    // The first try comes one minute later.
    expect(retries).toEqual([start + 60_000]);
    expect(storage.isDeferred(ownerBytes, replayed.timestamp)).toBe(true);
    now = start + 59_999;
    expect(storage.isDeferred(ownerBytes, replayed.timestamp)).toBe(true);
    now = start + 60_000;
    expect(storage.isDeferred(ownerBytes, replayed.timestamp)).toBe(false);

    // Served damaged again: not reported again, and the next try waits twice as long.
    expect(await storage.writeMessages(ownerBytes, [replayed])).toEqual(ok());
    expect(retries.at(-1)).toBe(now + 120_000);
    expect(errors.map((e) => (e as { type: string }).type)).toEqual(["ProtocolTimestampMismatchError"]);
    expect(getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from darvo_history;`)).rows[0]!["n"]).toBe(3);

    const genuine = sealed(now - 9 - (now - start));
    expect(await storage.writeMessages(ownerBytes, [genuine])).toEqual(ok());
    expect(storage.getSize(ownerBytes)).toBe(2);
    expect(storage.isDeferred(ownerBytes, genuine.timestamp)).toBe(false);
    expect(getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from darvo_rejected_timestamp;`)).rows[0]!["n"]).toBe(0);
    const readBack = storage.readDbChange(ownerBytes, timestampToBytes(genuine.timestamp))!;
    expect(decryptChange(crypto, { timestamp: genuine.timestamp, change: readBack }, owner.encryptionKey)).toEqual(ok(changes[0]));
  });

  // The promised waits as numbers: one minute, doubling, never past a day.
  test.each([
    { attempts: 1, wait: 60_000 },
    { attempts: 2, wait: 120_000 },
    { attempts: 3, wait: 240_000 },
    { attempts: 11, wait: 61_440_000 },
    { attempts: 12, wait: 86_400_000 },
    { attempts: 5000, wait: 86_400_000 },
  ])("try $attempts of a rejected change waits $wait ms", ({ attempts, wait }) => {
    expect(rejectionRetryDelay(attempts)).toBe(wait);
  });

  test("past the bound, rejected timestamps make a stretch that is not asked for until its own try, which waits longer each time", async () => {
    let now = Date.now();
    const retries: number[] = [];
    const { storage, errors, sqlite } = await setUp(true, {
      time: { now: () => now },
      onDeferred: (_id, at) => retries.push(at),
      maxRejectedTimestamps: 2,
    });
    const start = now;
    const damagedAt = (millis: number) => {
      const timestamp = at(millis);
      const change = encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey);
      change[change.length - 1]! ^= 1;
      return { timestamp, change };
    };
    const [first, second, third, fourth] = [start - 400, start - 300, start - 200, start - 100].map(damagedAt);
    expect(await storage.writeMessages(ownerBytes, [first!, second!, third!, fourth!])).toEqual(ok());
    const remembered = () => getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from darvo_rejected_timestamp;`)).rows[0]!["n"];
    expect(remembered()).toBe(2);
    expect(errors).toHaveLength(4);
    expect(retries.at(-1)).toBe(start + rejectionRetryDelay(1));
    // Until the exchange that fetches it ends, the stretch hides nothing: the rest of it may be on its way.
    expect(storage.isDeferred(ownerBytes, at(start - 150))).toBe(false);
    storage.exchangeEnded(ownerBytes);
    expect(retries).toEqual([start + rejectionRetryDelay(1), start + stretchRetryDelay(1)]);
    expect(storage.isDeferred(ownerBytes, at(start - 150))).toBe(true);
    expect(storage.isDeferred(ownerBytes, at(start - 250))).toBe(false);
    expect(storage.isDeferred(ownerBytes, at(start - 50))).toBe(false);

    now = start + stretchRetryDelay(1);
    expect(storage.isDeferred(ownerBytes, third!.timestamp)).toBe(false);
    expect(storage.holdsBack(ownerBytes)).toBe(false);
    expect(await storage.writeMessages(ownerBytes, [third!, fourth!])).toEqual(ok());
    expect(storage.isDeferred(ownerBytes, fourth!.timestamp)).toBe(false);
    storage.exchangeEnded(ownerBytes);
    expect(retries.at(-1)).toBe(now + stretchRetryDelay(2));
    expect(storage.isDeferred(ownerBytes, fourth!.timestamp)).toBe(true);
    expect(storage.holdsBack(ownerBytes)).toBe(true);
    expect(remembered()).toBe(2);
    // Inside the stretch they were most likely rejected before: not reported again.
    expect(errors).toHaveLength(4);
  });

  // The promised waits of a stretch: one minute, doubling, never past a quarter of an hour.
  test.each([
    { attempts: 1, wait: 60_000 },
    { attempts: 4, wait: 480_000 },
    { attempts: 5, wait: 900_000 },
    { attempts: 5000, wait: 900_000 },
  ])("try $attempts of a stretch waits $wait ms", ({ attempts, wait }) => {
    expect(stretchRetryDelay(attempts)).toBe(wait);
  });

  test("a damaged copy of a change stored here is reported but not tried again", async () => {
    const retries: number[] = [];
    const { storage, errors, sqlite } = await setUp(true, { onDeferred: (_id, at) => retries.push(at) });
    const timestamp = at(Date.now() - 10);
    const sealed = encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey);
    expect(await storage.writeMessages(ownerBytes, [{ timestamp, change: sealed }])).toEqual(ok());
    const damaged = sealed.slice();
    damaged[damaged.length - 1]! ^= 1;
    expect(await storage.writeMessages(ownerBytes, [{ timestamp, change: damaged }])).toEqual(ok());
    expect(errors.map((e) => (e as { type: string }).type)).toEqual(["SymmetricCryptoDecryptError"]);
    expect(retries).toEqual([]);
    expect(getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from darvo_rejected_timestamp;`)).rows[0]!["n"]).toBe(0);
  });

  test("a change from beyond the drift limit is not stored and counts as present only until the clock allows it", async () => {
    let now = Date.now();
    const deferredAt: number[] = [];
    const { storage, errors } = await setUp(true, { time: { now: () => now }, onDeferred: (_id, at) => deferredAt.push(at) });
    const timestamp = at(now + 10 * 60_000);
    const message = { timestamp, change: encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey) };
    expect(await storage.writeMessages(ownerBytes, [message])).toEqual(ok());
    expect(await storage.writeMessages(ownerBytes, [message])).toEqual(ok());
    expect(storage.getSize(ownerBytes)).toBe(0);
    expect(errors.map((e) => (e as { type: string }).type)).toEqual(["TimestampDriftError"]);
    expect(deferredAt).toEqual([timestamp.millis - 300_000, timestamp.millis - 300_000]);
    expect(storage.isDeferred(ownerBytes, timestamp)).toBe(true);
    now = timestamp.millis - 300_000;
    expect(storage.isDeferred(ownerBytes, timestamp)).toBe(false);
    expect(await storage.writeMessages(ownerBytes, [message])).toEqual(ok());
    expect(storage.getSize(ownerBytes)).toBe(1);
  });

  test("a large message is stored in slices, each its own transaction, with the page's writes taken between them", async () => {
    const sqlite = await openMemoryDatabase();
    const initial = createInitialTimestamp(randomBytes);
    getOrThrow(createStoreTables(sqlite, owner, initial));
    getOrThrow(applyDbSchema(sqlite, testSchema));
    getOrThrow(createQuarantineTable(sqlite));
    const clock = createClock<SqliteError>(initial, () => ok());
    const pageWrites: number[] = [];
    const storage = createSyncStorage({
      sqlite,
      timestampIndex: createTimestampIndex({ sqlite, random: { next: Math.random }, onStorageError: (e) => { throw e; } }),
      clock,
      time: { now: Date.now },
      maxDrift: 300_000,
      dbSchema: testSchema,
      crypto,
      mutex: createMutex(),
      getOwner: (id) => (id === owner.id ? owner : null),
      onError: (e) => { throw e; },
      onReceive: () => {},
      // The page's turn: a write of its own in a transaction of its own, which would fail inside another.
      yieldToPage: async () => {
        await new Promise((resolve) => setTimeout(resolve, 0));
        const stored = getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from recipes;`)).rows[0]!["n"] as number;
        getOrThrow(sqlite.transaction(() => sqlite.exec(sqlStatement`insert into "_page_writes" ("n") values (${stored});`)));
        pageWrites.push(stored);
      },
    });
    getOrThrow(sqlite.exec(sqlStatement`create table "_page_writes" ("n" integer);`));
    const now = Date.now();
    const count = 4 * receiveSlices.first + 1;
    const messages = Array.from({ length: count }, (_, i) => {
      const timestamp = at(now - count + i);
      const change = { table: "recipes", id: createId(randomBytes), values: { title: `Recipe ${i}` }, isInsert: true, isDelete: null } as unknown as DbChange;
      return { timestamp, change: encryptChange(crypto, { timestamp, change }, owner.encryptionKey) };
    });
    expect(await storage.writeMessages(ownerBytes, messages)).toEqual(ok());
    expect(storage.getSize(ownerBytes)).toBe(count);
    // The page wrote before the first slice (the message's decoding ends its task), after
    // every whole slice, and after the last one (answering the message is a task of its own).
    expect(pageWrites[0]).toBe(0);
    expect(pageWrites[1]).toBe(receiveSlices.first);
    expect(pageWrites.at(-1)).toBe(count);
    expect(pageWrites).toEqual([...pageWrites].sort((a, b) => a - b));
    // Slices grow at most twofold, however fast the one before went.
    const slices = pageWrites.slice(1).map((stored, i) => stored - pageWrites[i]!);
    for (let i = 1; i < slices.length; i++) expect(slices[i]).toBeLessThanOrEqual(2 * slices[i - 1]!);
  });

  test("a timestamp without stored rows is a broken invariant", async () => {
    const { storage } = await setUp();
    expect(() => storage.readDbChange(ownerBytes, timestampToBytes(at(1)))).toThrow("Every timestamp must have rows");
  });
});

describe("the memory of rejected changes at scale", () => {
  /**
   * The engine's steps for a first rejection and for each question
   * reconciliation asks of the memory, with `remembered` timestamps in it
   * and at most `bound` kept.
   */
  const costs = async (remembered: number, bound: number) => {
    const { sqlite, steps } = await openCountedMemoryDatabase();
    const now = Date.now();
    const { storage, errors } = await setUp(true, { database: sqlite, time: { now: () => now }, maxRejectedTimestamps: bound });
    getOrThrow(sqlite.exec(sqlStatement`
      with recursive n(i) as (select 1 union all select i + 1 from n where i < ${remembered})
      insert into darvo_rejected_timestamp ("ownerId", "timestamp", "attempts", "retryAt", "error")
      select ${ownerBytes}, randomblob(16), 1, ${now + 60_000} + i, 'SymmetricCryptoDecryptError' from n;`));
    const damagedAt = (millis: number) => {
      const timestamp = at(millis);
      const change = encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey);
      change[change.length - 1]! ^= 1;
      return { timestamp, change };
    };
    const counted = async (run: () => unknown) => {
      const before = steps();
      await run();
      return steps() - before;
    };
    // Statements are prepared on their first use: the one measured is the second.
    expect(await storage.writeMessages(ownerBytes, [damagedAt(now - 20)])).toEqual(ok());
    const rejection = await counted(() => storage.writeMessages(ownerBytes, [damagedAt(now - 10)]));
    storage.exchangeEnded(ownerBytes);
    storage.isDeferred(ownerBytes, at(now - 30));
    const figures = {
      rejection,
      isDeferredWhenRejected: await counted(() => expect(storage.isDeferred(ownerBytes, at(now - 10))).toBe(true)),
      isDeferredWhenUnknown: await counted(() => expect(storage.isDeferred(ownerBytes, at(now - 5))).toBe(false)),
      holdsBack: await counted(() => expect(storage.holdsBack(ownerBytes)).toBe(true)),
    };
    // Each rejection reported once, and no statement failed.
    expect(errors.map((e) => (e as { type: string }).type)).toEqual(["SymmetricCryptoDecryptError", "SymmetricCryptoDecryptError"]);
    return figures;
  };

  test("a first rejection, and each question reconciliation asks of the memory, take as many engine steps at 100,000 remembered timestamps as at 10, within the bound and past it", async () => {
    const few = await costs(10, 1_000_000);
    const many = await costs(100_000, 1_000_000);
    const past = await costs(100_000, 100_000);
    console.log("engine steps with 10 and with 100,000 remembered timestamps, and past the bound", { few, many, past });
    for (const key of Object.keys(few) as Array<keyof typeof few>) {
      expect(many[key], key).toBeLessThanOrEqual(few[key] * 1.5);
      expect(past[key], key).toBeLessThanOrEqual(few[key] * 1.5);
    }
  }, 60_000);
});
