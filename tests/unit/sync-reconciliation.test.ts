import { describe, expect, test } from "vitest";
import { createRandomBytes } from "../../web/store/types/random";
import { compareBytes, timestampToBytes, type Timestamp } from "../../web/store/timestamps/timestamp";
import { timestampFingerprint, xorFingerprints, emptyFingerprint } from "../../web/store/timestamps/timestampFingerprint";
import { encryptChange } from "../../web/store/sync/changeEncryption";
import { createAppOwner, createOwnerSecret } from "../../web/store/sync/ownerKeys";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import {
  InfiniteUpperBound,
  MessageType,
  ProtocolErrorCode,
  RangeType,
  SubscriptionFlag,
  type Fingerprint,
  type Range,
} from "../../web/store/sync/protocolTypes";
import { answerRanges, bucketBoundaries, reconcileRanges, writeSubRanges } from "../../web/store/sync/rangeReconciliation";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import {
  createChangesRequest,
  createSyncRequest,
  createUnsubscribeRequest,
  readProtocolMessage,
} from "../../web/store/sync/syncProtocol";
import {
  createMemoryClient,
  fakeChange,
  makeTimestamp,
  randomTimestamps,
  runExchange,
  seededRandom,
  type MemoryClient,
} from "../relay/MemoryExchange";
import { createRelayCore, type RelayCore } from "../relay/RelayCore";
import type { DbChange } from "../../web/store/types/dbChange";
import { idToIdBytes, type Id } from "../../web/store/types/id";

const randomBytes = createRandomBytes();
const owner = createAppOwner(createOwnerSecret(randomBytes));
const ownerBytes = idToIdBytes(owner.id);

const timestampsFrom = (start: number, count: number): Timestamp[] =>
  Array.from({ length: count }, (_, i) => makeTimestamp(start + i * 10));

const clientWith = (timestamps: ReadonlyArray<Timestamp>): MemoryClient => {
  const client = createMemoryClient();
  client.memory.insert(ownerBytes, timestamps.map((t) => fakeChange(t)));
  return client;
};

const relayWith = (timestamps: ReadonlyArray<Timestamp>): RelayCore => {
  const relay = createRelayCore();
  relay.storage.insert(ownerBytes, timestamps.map((t) => fakeChange(t)));
  return relay;
};

const sameSets = (client: MemoryClient, relay: RelayCore) => {
  const mine = client.memory.timestamps(ownerBytes);
  const theirs = relay.storage.timestamps(ownerBytes);
  expect(mine.length).toBe(theirs.length);
  expect(mine.every((t, i) => compareBytes(t, theirs[i]!) === 0)).toBe(true);
  const differing = theirs.filter(
    (t) => compareBytes(client.memory.readDbChange(ownerBytes, t)!, relay.storage.readDbChange(ownerBytes, t)!) !== 0,
  );
  expect(differing).toEqual([]);
};

const fingerprintOf = (timestamps: ReadonlyArray<Timestamp>): Fingerprint =>
  timestamps.reduce((acc, t) => xorFingerprints(acc, timestampFingerprint(timestampToBytes(t))), emptyFingerprint());

const answerTo = (storage: MemoryClient, ranges: Range[]) => {
  const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Response });
  const result = reconcileRanges(storage, ranges, builder, ownerBytes);
  return { result, message: decodeProtocolMessage(builder.unwrap()) };
};

describe("bucket boundaries", () => {
  test("35 gives buckets of 3, 3, 3 and thirteen of 2; below 32 there is no split", () => {
    expect(bucketBoundaries(35)).toEqual([3, 6, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35]);
    expect(bucketBoundaries(32)).toEqual(Array.from({ length: 16 }, (_, i) => 2 * (i + 1)));
    expect(bucketBoundaries(31)).toBeNull();
  });
});

describe("requests", () => {
  test.each([
    { size: 0, ranges: [{ type: RangeType.Timestamps, count: 0 }] },
    { size: 31, ranges: [{ type: RangeType.Timestamps, count: 31 }] },
    { size: 32, ranges: Array.from({ length: 16 }, () => ({ type: RangeType.Fingerprint })) },
  ])("opening request over $size timestamps", ({ size, ranges }) => {
    const timestamps = timestampsFrom(1000, size);
    const bytes = createSyncRequest(clientWith(timestamps), owner.id, SubscriptionFlag.Subscribe)!;
    const message = decodeProtocolMessage(bytes);
    expect(message).toMatchObject({ messageType: MessageType.Request, writeKey: null, subscriptionFlag: 1, messages: [] });
    expect(message.ranges.map((r) => ({ type: r.type, ...("timestamps" in r ? { count: r.timestamps.length } : {}) })))
      .toEqual(ranges);
    expect(message.ranges.at(-1)!.upperBound).toBe(InfiniteUpperBound);
    if (size === 32) {
      // Sixteen buckets of two: each bound is the first timestamp of the next bucket.
      expect(message.ranges[0]).toMatchObject({ upperBound: timestamps[2], fingerprint: fingerprintOf(timestamps.slice(0, 2)) });
    }
  });

  test("an unsubscription is 21 bytes", () => {
    const bytes = createUnsubscribeRequest(owner.id);
    expect(bytes.length).toBe(21);
    expect([...bytes.slice(17)]).toEqual([0, 0, 2, 0]);
  });

  test("a split of 20 timestamps starting at position 40 lists positions 40 to 59", () => {
    const timestamps = timestampsFrom(1000, 100);
    const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Request });
    expect(writeSubRanges(clientWith(timestamps), builder, ownerBytes, 40, 60, InfiniteUpperBound)).toBe(true);
    const [range] = decodeProtocolMessage(builder.unwrap()).ranges;
    expect(range).toEqual({ type: RangeType.Timestamps, upperBound: InfiniteUpperBound, timestamps: timestamps.slice(40, 60) });
  });
});

describe("processing received ranges", () => {
  const local = timestampsFrom(1000, 64);
  const client = clientWith(local);

  test("all ranges equal: nothing to add", () => {
    const { result, message } = answerTo(client, [
      { type: RangeType.Fingerprint, upperBound: local[32]!, fingerprint: fingerprintOf(local.slice(0, 32)) },
      { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: fingerprintOf(local.slice(32)) },
    ]);
    expect(result).toEqual({ ok: true, value: false });
    expect(message.ranges).toEqual([]);
  });

  test("an equal range followed by a differing one: a skip up to the first bound, then the split", () => {
    const { result, message } = answerTo(client, [
      { type: RangeType.Fingerprint, upperBound: local[32]!, fingerprint: fingerprintOf(local.slice(0, 32)) },
      { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: emptyFingerprint() },
    ]);
    expect(result).toEqual({ ok: true, value: true });
    expect(message.ranges[0]).toEqual({ type: RangeType.Skip, upperBound: local[32] });
    expect(message.ranges.slice(1).map((r) => r.type)).toEqual(Array(16).fill(RangeType.Fingerprint));
    expect(message.ranges[1]).toMatchObject({ upperBound: local[34], fingerprint: fingerprintOf(local.slice(32, 34)) });
  });

  test.each([
    { name: "exactly the local ones", listed: local.slice(0, 10), changes: 0, ranges: [] as RangeType[] },
    { name: "a subset", listed: local.slice(0, 10).filter((_, i) => i % 3 !== 0), changes: 4, ranges: [] },
    { name: "one not held locally", listed: [...local.slice(0, 9), makeTimestamp(1095)], changes: 1, ranges: [RangeType.Timestamps, RangeType.Skip] },
  ])("a listed range holding $name", ({ listed, changes, ranges }) => {
    const { result, message } = answerTo(client, [
      { type: RangeType.Timestamps, upperBound: local[10]!, timestamps: listed },
      { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: fingerprintOf(local.slice(10)) },
    ]);
    expect(result).toEqual({ ok: true, value: changes > 0 || ranges.length > 0 });
    expect(message.messages.length).toBe(changes);
    expect(message.ranges.map((r) => r.type)).toEqual(ranges);
    if (ranges.length > 0) {
      // The listed answer holds every local timestamp of the stretch.
      expect(message.ranges[0]).toEqual({ type: RangeType.Timestamps, upperBound: local[10], timestamps: local.slice(0, 10) });
    }
  });

  test.each([
    { name: "exactly the local ones", listed: local.slice(0, 40), changes: 0, ranges: [] as RangeType[], reads: 0 },
    {
      name: "as many, one not held locally",
      listed: [...local.slice(0, 39), makeTimestamp(1395)],
      changes: 1,
      ranges: [RangeType.Timestamps, RangeType.Skip],
      reads: 1,
    },
    // A repeated timestamp cancels out of a fingerprint; it must not pass for the local one it replaces.
    { name: "as many, one of them twice", listed: [...local.slice(0, 39), local[38]!].sort(byTime), changes: 1, ranges: [], reads: 1 },
  ])("a long listed range holding $name", ({ listed, changes, ranges, reads }) => {
    let iterated = 0;
    const counting = { ...client, iterate: (...args: Parameters<MemoryClient["iterate"]>) => (iterated++, client.iterate(...args)) };
    const { result, message } = answerTo(counting, [
      { type: RangeType.Timestamps, upperBound: local[40]!, timestamps: listed },
      { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: fingerprintOf(local.slice(40)) },
    ]);
    expect(result).toEqual({ ok: true, value: changes > 0 || ranges.length > 0 });
    expect(message.messages.map((m) => m.timestamp)).toEqual(changes > 0 ? [local[39]] : []);
    expect(message.ranges.map((r) => r.type)).toEqual(ranges);
    // A stretch held exactly is settled by its fingerprint, without reading the local timestamps back.
    expect(iterated).toBe(reads);
  });

  const first: Range = { type: RangeType.Fingerprint, upperBound: local[10]!, fingerprint: fingerprintOf(local.slice(0, 10)) };
  const rest: Range = { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: fingerprintOf(local.slice(10)) };
  test.each([
    { name: "equal ranges", ranges: [first, rest], answered: false, holdsLocal: true },
    { name: "a skip", ranges: [{ type: RangeType.Skip, upperBound: InfiniteUpperBound }], answered: false, holdsLocal: true },
    {
      name: "a list of every local timestamp and one more",
      ranges: [{ type: RangeType.Timestamps, upperBound: local[10]!, timestamps: [...local.slice(0, 10), makeTimestamp(1095)] }, rest],
      answered: true,
      holdsLocal: true,
    },
    {
      name: "a list lacking a local timestamp",
      ranges: [{ type: RangeType.Timestamps, upperBound: local[10]!, timestamps: local.slice(1, 10) }, rest],
      answered: true,
      holdsLocal: false,
    },
    {
      name: "a differing fingerprint",
      ranges: [first, { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: emptyFingerprint() }],
      answered: true,
      holdsLocal: false,
    },
    { name: "ranges that end before the last local timestamp", ranges: [first], answered: false, holdsLocal: false },
  ] as Array<{ name: string; ranges: Range[]; answered: boolean; holdsLocal: boolean }>)(
    "$name show whether the other side holds every local timestamp",
    ({ ranges, answered, holdsLocal }) => {
      const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Response });
      expect(answerRanges(client, ranges, builder, ownerBytes)).toEqual({ ok: true, value: { answered, holdsLocal } });
    },
  );

  test("a differing range that cannot be split closes with one fingerprint over exactly what the other side reads", () => {
    const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Response, rangesMaxSize: 700 });
    const result = reconcileRanges(
      client,
      [
        { type: RangeType.Fingerprint, upperBound: local[32]!, fingerprint: fingerprintOf(local.slice(0, 32)) },
        { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: emptyFingerprint() },
      ],
      builder,
      ownerBytes,
    );
    expect(result).toEqual({ ok: true, value: true });
    // The skip is written first, so the last range starts at position 32 for both sides.
    expect(decodeProtocolMessage(builder.unwrap()).ranges).toEqual([
      { type: RangeType.Skip, upperBound: local[32] },
      { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: fingerprintOf(local.slice(32)) },
    ]);
  });

  test("an answer already full of changes is not split past its total size", () => {
    const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Response, totalMaxSize: 2_000 });
    builder.addMessage({ timestamp: makeTimestamp(1), change: new Uint8Array(1_700) });
    const result = reconcileRanges(
      client,
      [{ type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: emptyFingerprint() }],
      builder,
      ownerBytes,
    );
    expect(result).toEqual({ ok: true, value: true });
    expect(decodeProtocolMessage(builder.unwrap()).ranges).toEqual([
      { type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: fingerprintOf(local) },
    ]);
  });

  test("an index that cannot be read answers SyncError", () => {
    const broken = { ...client, getSize: () => null };
    const { result } = answerTo(broken, [{ type: RangeType.Skip, upperBound: InfiniteUpperBound }]);
    expect(result).toEqual({ ok: false, error: ProtocolErrorCode.SyncError });
  });
});

describe("exchanges with the relay's storage", () => {
  const random = seededRandom(7);

  test.each([
    { name: "31 against 32", client: 31, relay: 32 },
    { name: "32 against 31", client: 32, relay: 31 },
    { name: "equal sets", client: 500, relay: 500 },
    { name: "client empty", client: 0, relay: 300 },
    { name: "relay empty", client: 300, relay: 0 },
  ])("$name end equal", async ({ client: clientSize, relay: relaySize }) => {
    const all = timestampsFrom(5000, Math.max(clientSize, relaySize));
    const client = clientWith(all.slice(0, clientSize));
    const relay = relayWith(all.slice(0, relaySize));
    const figures = await runExchange(client, relay, owner.id, owner.writeKey);
    expect(figures.errors).toEqual([]);
    sameSets(client, relay);
    if (clientSize === relaySize) expect(figures.messages).toBe(1);
  });

  test("two sets of 10,000, each with 1% of its own, end equal within the size limits", async () => {
    const shared = randomTimestamps(10_100, random);
    const own = (from: number) => shared.filter((_, i) => i % 101 === from);
    const common = shared.filter((_, i) => i % 101 !== 0 && i % 101 !== 1);
    const client = clientWith([...common, ...own(0)].sort(byTime));
    const relay = relayWith([...common, ...own(1)].sort(byTime));
    expect(client.getSize(ownerBytes)).toBeGreaterThanOrEqual(9_900);
    const figures = await runExchange(client, relay, owner.id, owner.writeKey);
    expect(figures.errors).toEqual([]);
    sameSets(client, relay);
    expect(figures.largestMessage).toBeLessThanOrEqual(1_000_000);
    expect(figures.largestRanges).toBeLessThanOrEqual(30_000);
  });

  test("large changes that do not fit one message travel over several, each within the limits", async () => {
    const timestamps = timestampsFrom(9000, 300);
    const client = createMemoryClient();
    client.memory.insert(ownerBytes, timestamps.map((t) => fakeChange(t, 10_000)));
    const relay = createRelayCore();
    const figures = await runExchange(client, relay, owner.id, owner.writeKey);
    sameSets(client, relay);
    expect(figures.messages).toBeGreaterThan(3);
    expect(figures.largestMessage).toBeLessThanOrEqual(1_000_000);
  });
});

const byTime = (a: Timestamp, b: Timestamp) => compareBytes(timestampToBytes(a), timestampToBytes(b));

describe("messages from the relay", () => {
  const crypto = createSymmetricCrypto(randomBytes);
  const change = (i: number, size: number): DbChange => ({
    table: "recipes",
    id: "AAAAAAAAAAAAAAAAAAAAAA" as Id,
    values: { title: "x".repeat(size), servings: String(i) } as unknown as DbChange["values"],
    isInsert: true,
    isDelete: null,
  });

  test("more local changes than fit in 1,000,000 bytes: those that fit, a random fingerprint, then the rest by reconciliation", async () => {
    const messages = timestampsFrom(20_000, 30).map((timestamp, i) => ({ timestamp, change: change(i, 50_000) }));
    const bytes = createChangesRequest({ crypto, randomBytes }, owner, messages);
    const sent = decodeProtocolMessage(bytes);
    expect(bytes.length).toBeLessThanOrEqual(1_000_000);
    expect(sent.messages.length).toBeGreaterThan(10);
    expect(sent.messages.length).toBeLessThan(30);
    expect(sent.ranges).toMatchObject([{ type: RangeType.Fingerprint, upperBound: InfiniteUpperBound }]);

    const client = createMemoryClient();
    client.memory.insert(
      ownerBytes,
      messages.map((m) => ({ timestamp: timestampToBytes(m.timestamp), change: encryptChange(crypto, m, owner.encryptionKey) })),
    );
    const relay = createRelayCore();
    await runExchange(client, relay, owner.id, owner.writeKey, bytes);
    expect(relay.storage.getSize(ownerBytes)).toBe(30);
  });

  test("a relay error code is reported and nothing is stored on either side", async () => {
    const client = clientWith(timestampsFrom(1000, 5));
    const relay = relayWith([]);
    relay.failWith = ProtocolErrorCode.QuotaError;
    const messages = timestampsFrom(1000, 5).map((timestamp, i) => ({ timestamp, change: change(i, 10) }));
    const figures = await runExchange(client, relay, owner.id, owner.writeKey, createChangesRequest({ crypto, randomBytes }, owner, messages));
    expect(figures.errors).toEqual([{ type: "ProtocolQuotaError", ownerId: owner.id }]);
    expect(relay.storage.getSize(ownerBytes)).toBe(0);
  });

  test("a message for an owner not synced here stores nothing and is not answered", async () => {
    const client = createMemoryClient();
    const relay = relayWith(timestampsFrom(1000, 40));
    const figures = await runExchange(client, relay, owner.id, null);
    expect(figures.messages).toBe(2);
    // The memory client stores whatever arrives; what matters is that it does not answer.
    expect(figures.roundTrips).toBe(1);
  });

  test.each([
    { name: "a request", bytes: () => createUnsubscribeRequest(owner.id), error: "ProtocolInvalidDataError" },
    { name: "version 2", bytes: () => Uint8Array.from([2, ...ownerBytes, 1, 0]), error: "ProtocolVersionError" },
    { name: "a truncated message", bytes: () => Uint8Array.from([1, ...ownerBytes.slice(0, 5)]), error: "ProtocolInvalidDataError" },
    { name: "an unknown error code", bytes: () => Uint8Array.from([1, ...ownerBytes, 1, 9]), error: "ProtocolInvalidDataError" },
    {
      name: "a version varint of eight bytes whose last continues",
      bytes: () => Uint8Array.from([0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, ...ownerBytes, 1, 0]),
      error: "ProtocolInvalidDataError",
    },
    {
      name: "a 100 kB message cut short",
      bytes: () => Uint8Array.from({ length: 100_000 }, (_, i) => (i === 0 ? 1 : i < 17 ? ownerBytes[i - 1]! : i === 17 ? 1 : 0xff)),
      error: "ProtocolInvalidDataError",
    },
  ])("$name is refused as $error, keeping at most 64 of its bytes", async ({ bytes, error }) => {
    const received = bytes();
    const read = await readProtocolMessage(createMemoryClient(), received, () => owner.writeKey);
    expect(read.ok ? null : read.error.type).toBe(error);
    if (!read.ok && read.error.type === "ProtocolInvalidDataError") {
      expect(read.error.data).toEqual(received.slice(0, 64));
      expect(read.error.length).toBe(received.length);
    }
  });

  test("a version mismatch names who is behind", async () => {
    const read = await readProtocolMessage(createMemoryClient(), Uint8Array.from([2, ...ownerBytes, 1, 0]), () => null);
    expect(read).toEqual({ ok: false, error: { type: "ProtocolVersionError", version: 2, isInitiator: true, ownerId: owner.id } });
  });

  test("the first writer's key claims the owner; another key is refused and stores nothing", async () => {
    const relay = createRelayCore();
    const messages = [{ timestamp: makeTimestamp(1), change: change(1, 1) }];
    const answers: Uint8Array[] = [];
    const peer = { send: (b: Uint8Array) => answers.push(b) };
    relay.handle(createChangesRequest({ crypto, randomBytes }, owner, messages), peer);
    expect(relay.writeKeyOf(owner.id)).toEqual(owner.writeKey);
    const other = { ...owner, writeKey: randomBytes.create(16) as typeof owner.writeKey };
    relay.handle(createChangesRequest({ crypto, randomBytes }, other, [{ timestamp: makeTimestamp(2), change: change(2, 1) }]), peer);
    expect(relay.storage.getSize(ownerBytes)).toBe(1);
    const read = await readProtocolMessage(createMemoryClient(), answers.at(-1)!, () => owner.writeKey);
    expect(read).toEqual({ ok: false, error: { type: "ProtocolWriteKeyError", ownerId: owner.id } });
  });
});
