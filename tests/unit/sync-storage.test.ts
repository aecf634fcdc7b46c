import { describe, expect, test } from "vitest";
import { createClock } from "../../web/store/Clock";
import type { DbChange } from "../../web/store/DbChange";
import { createId, idToIdBytes } from "../../web/store/Id";
import { createRandomBytes } from "../../web/store/Random";
import { getOrThrow, ok } from "../../web/store/Result";
import { applyDbSchema, createQuarantineTable, createStoreTables } from "../../web/store/SchemaUpkeep";
import { sqlStatement } from "../../web/store/Sql";
import type { SqliteError } from "../../web/store/SqliteError";
import { openMemoryDatabase } from "../../web/store/SqlDatabase.testing";
import { createInitialTimestamp, timestampToBytes, type Counter, type Millis, type NodeId } from "../../web/store/Timestamp";
import { createTimestampIndex } from "../../web/store/TimestampIndex";
import { decryptChange, encryptChange } from "../../web/store/sync/ChangeEncryption";
import { createMutex } from "../../web/store/sync/Mutex";
import { createAppOwner, createOwnerSecret } from "../../web/store/sync/OwnerKeys";
import { createSymmetricCrypto } from "../../web/store/sync/SymmetricCrypto";
import { createSyncStorage, maxRejectedChanges } from "../../web/store/sync/SyncStorage";
import { testSchema } from "../relay/TestDevice";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const owner = createAppOwner(createOwnerSecret(randomBytes));
const ownerBytes = idToIdBytes(owner.id);

const setUp = async (
  registered = true,
  options: { time?: { now: () => number }; onDeferred?: (ownerId: string, notBefore: number) => void } = {},
) => {
  const sqlite = await openMemoryDatabase();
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
  });
  return { sqlite, storage, errors, clock, received: () => received };
};

const at = (millis: number) => ({ millis: millis as Millis, counter: 0 as Counter, nodeId: "00000000000000cc" as NodeId });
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

  test("a change that fails its checks is kept aside once, counted as present, handed back as it came, and replaced by a valid one", async () => {
    const { storage, errors, sqlite } = await setUp();
    const now = Date.now();
    const sealed = (millis: number) => {
      const timestamp = at(millis);
      return { timestamp, change: encryptChange(crypto, { timestamp, change: changes[0]! }, owner.encryptionKey) };
    };
    const valid = sealed(now);
    const replayed = { timestamp: at(now + 1), change: valid.change };
    expect(await storage.writeMessages(ownerBytes, [valid, replayed])).toEqual(ok());
    expect(await storage.writeMessages(ownerBytes, [replayed])).toEqual(ok());
    expect(errors.map((e) => (e as { type: string }).type)).toEqual(["ProtocolTimestampMismatchError"]);
    expect(storage.getSize(ownerBytes)).toBe(2);
    expect(getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from darvo_history;`)).rows[0]!["n"]).toBe(3);
    expect(storage.readDbChange(ownerBytes, timestampToBytes(replayed.timestamp))).toEqual(valid.change);

    const genuine = sealed(now + 1);
    expect(await storage.writeMessages(ownerBytes, [genuine])).toEqual(ok());
    expect(storage.getSize(ownerBytes)).toBe(2);
    const readBack = storage.readDbChange(ownerBytes, timestampToBytes(genuine.timestamp))!;
    expect(decryptChange(crypto, { timestamp: genuine.timestamp, change: readBack }, owner.encryptionKey)).toEqual(ok(changes[0]));
  });

  test(`at most ${maxRejectedChanges} rejected changes are kept per owner; later ones are only reported`, async () => {
    const { storage, errors, sqlite } = await setUp();
    const junk = Array.from({ length: maxRejectedChanges + 5 }, (_, i) => ({ timestamp: at(1000 + i), change: new Uint8Array(40) }));
    expect(await storage.writeMessages(ownerBytes, junk)).toEqual(ok());
    expect(getOrThrow(sqlite.exec(sqlStatement`select count(*) as n from darvo_rejected_change;`)).rows[0]!["n"]).toBe(
      maxRejectedChanges,
    );
    expect(storage.getSize(ownerBytes)).toBe(maxRejectedChanges);
    expect(errors.length).toBe(maxRejectedChanges + 5);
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

  test("a timestamp without stored rows is a broken invariant", async () => {
    const { storage } = await setUp();
    expect(() => storage.readDbChange(ownerBytes, timestampToBytes(at(1)))).toThrow("Every timestamp must have rows");
  });
});
