import { describe, expect, it } from "vitest";
import { getOrThrow } from "../types/result";
import { sqlStatement } from "../sql/sql";
import { openMemoryDatabase } from "../sql/sqlDatabase.testing";
import { createTimestampTable, createUsageTable } from "../sql/storeTables";
import { InfiniteUpperBound, type RangeUpperBound } from "./timestampRanges";
import {
  compareBytes,
  timestampFromBytes,
  timestampToBytes,
  type Counter,
  type Millis,
  type NodeId,
  type TimestampBytes,
} from "./timestamp";
import {
  emptyFingerprint,
  fingerprintFromHalves,
  fingerprintToHalves,
  timestampFingerprint,
  xorFingerprints,
} from "./timestampFingerprint";
import { createTimestampIndex, randomSkiplistLevel } from "./timestampIndex";
import { recordTimestamps } from "./timestampRecording";

/** A small seeded generator, so every failure can be replayed. */
const seeded = (seed: number) => {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let x = state;
    x = Math.imul(x ^ (x >>> 15), x | 1);
    x ^= x + Math.imul(x ^ (x >>> 7), x | 61);
    return ((x ^ (x >>> 14)) >>> 0) / 2 ** 32;
  };
};

/** Random numbers that make `randomSkiplistLevel` draw the given levels in turn. */
const forcedLevels = (levels: ReadonlyArray<number>) => {
  const queue: number[] = [];
  let next = 0;
  return {
    next: () => {
      if (queue.length === 0) {
        const level = levels[next++ % levels.length]!;
        for (let i = 1; i < level; i++) queue.push(0.1);
        if (level < 10) queue.push(0.9);
      }
      return queue.shift()!;
    },
  };
};

const owner = new Uint8Array(16).fill(7);
const otherOwner = new Uint8Array(16).fill(9);

const makeTimestamps = (random: () => number, count: number): TimestampBytes[] => {
  const seen = new Set<string>();
  const result: TimestampBytes[] = [];
  while (result.length < count) {
    const bytes = timestampToBytes({
      // Few distinct millis, so counters and node ids decide order too.
      millis: (1_700_000_000_000 + Math.floor(random() * count)) as Millis,
      counter: Math.floor(random() * 3) as Counter,
      nodeId: (random() < 0.5 ? "00000000000000aa" : "ffffffffffffff01") as NodeId,
    });
    const key = bytes.join(",");
    if (!seen.has(key)) {
      seen.add(key);
      result.push(bytes);
    }
  }
  return result;
};

/** The plain answer: a sorted array with prefix XOR of fingerprints. */
const createOracle = (timestamps: ReadonlyArray<TimestampBytes>) => {
  const sorted = [...timestamps].sort(compareBytes);
  const prefix = [emptyFingerprint()];
  for (const t of sorted) prefix.push(xorFingerprints(prefix[prefix.length - 1]!, timestampFingerprint(t)));
  return {
    sorted,
    fingerprint: (begin: number, end: number) => xorFingerprints(prefix[begin]!, prefix[end]!),
    countBelow: (bound: Uint8Array) => sorted.filter((t) => compareBytes(t, bound) < 0).length,
  };
};

const setUp = async (random: { next: () => number }) => {
  const sqlite = await openMemoryDatabase();
  for (const query of [...createTimestampTable, createUsageTable]) getOrThrow(sqlite.exec(query));
  const errors: unknown[] = [];
  const index = createTimestampIndex({ sqlite, random, onStorageError: (error) => errors.push(error) });
  const insertBatch = (batch: ReadonlyArray<TimestampBytes>, forOwner = owner) => {
    const recorder = getOrThrow(recordTimestamps(sqlite, index, forOwner, batch[0]!));
    for (const t of batch) getOrThrow(recorder.record(t));
    getOrThrow(recorder.finish());
  };
  const nodes = (forOwner = owner) =>
    getOrThrow(
      sqlite.exec(sqlStatement`select t, l, c, h1, h2 from darvo_timestamp where ownerId = ${forOwner} order by t`),
    ).rows as ReadonlyArray<{ t: Uint8Array; l: number; c: number; h1: number; h2: number }>;
  return { sqlite, index, errors, insertBatch, nodes };
};

/** Every node's count and fingerprint must equal those recomputed from its span. */
const expectConsistentNodes = (nodes: ReturnType<Awaited<ReturnType<typeof setUp>>["nodes"]>) => {
  const mismatches: string[] = [];
  nodes.forEach((node, position) => {
    let fingerprint = timestampFingerprint(node.t as TimestampBytes);
    let count = 1;
    for (let before = position - 1; before >= 0 && nodes[before]!.l < node.l; before--) {
      fingerprint = xorFingerprints(fingerprint, timestampFingerprint(nodes[before]!.t as TimestampBytes));
      count++;
    }
    const stored = fingerprintFromHalves({ h1: node.h1, h2: node.h2 });
    if (node.c !== count || compareBytes(stored, fingerprint) !== 0) mismatches.push(`node ${position} level ${node.l}`);
  });
  expect(mismatches).toEqual([]);
};

const orders = {
  appending: (ts: TimestampBytes[]) => [...ts].sort(compareBytes),
  prepending: (ts: TimestampBytes[]) => [...ts].sort(compareBytes).reverse(),
  mixed: (ts: TimestampBytes[]) => ts,
};

const levelSources = {
  seeded: () => ({ next: seeded(42) }),
  "forced high levels": () => forcedLevels([1, 3, 10, 2, 1, 5, 1, 1, 4, 7, 2, 9, 1, 6, 8]),
};

describe("timestamp index against a sorted array", () => {
  const cases = Object.entries(orders).flatMap(([order, arrange]) =>
    Object.entries(levelSources).map(([levels, source]) => ({ order, arrange, levels, source })),
  );

  it.each(cases)("$order insertion with $levels levels", async ({ arrange, source }) => {
    const random = seeded(7);
    const timestamps = arrange(makeTimestamps(random, 3000));
    const { index, errors, insertBatch, nodes } = await setUp(source());
    // Batches of varying size, as changes arrive.
    for (let at = 0; at < timestamps.length; ) {
      const size = 1 + Math.floor(random() * 60);
      insertBatch(timestamps.slice(at, at + size));
      at += size;
    }
    const oracle = createOracle(timestamps);
    const size = oracle.sorted.length;

    expectConsistentNodes(nodes());
    expect(index.getSize(owner)).toBe(size);

    for (let i = 0; i < 200; i++) {
      const a = Math.floor(random() * (size + 1));
      const b = Math.floor(random() * (size + 1));
      const [begin, end] = a <= b ? [a, b] : [b, a];
      expect(index.fingerprint(owner, begin, end)).toEqual(oracle.fingerprint(begin, end));
    }
    expect(index.fingerprint(owner, 0, size)).toEqual(oracle.fingerprint(0, size));

    // Bounds that are stored, between stored ones, below and above all.
    for (let i = 0; i < 100; i++) {
      const stored = oracle.sorted[Math.floor(random() * size)]!;
      const between = Uint8Array.from(stored);
      between[15] = (between[15]! + 1) % 256;
      for (const bound of [stored, between]) {
        expect(index.findLowerBound(owner, 0, size, timestampFromBytes(bound))).toBe(oracle.countBelow(bound));
      }
    }
    const below = timestampFromBytes(timestampToBytes({ millis: 1 as Millis, counter: 0 as Counter, nodeId: "0000000000000000" as NodeId }));
    expect(index.findLowerBound(owner, 0, size, below)).toBe(0);
    const above = { millis: 281474976710654 as Millis, counter: 0 as Counter, nodeId: "0000000000000000" as NodeId };
    expect(index.findLowerBound(owner, 0, size, above)).toBe(size);
    expect(index.findLowerBound(owner, 3, 9, InfiniteUpperBound)).toBe(9);
    expect(index.findLowerBound(owner, 5, 5, below)).toBe(5);

    for (let i = 0; i < 30; i++) {
      const begin = Math.floor(random() * size);
      const end = Math.min(size, begin + Math.floor(random() * 40));
      const seen: Array<[number, Uint8Array]> = [];
      index.iterate(owner, begin, end, (t, position) => (seen.push([position, t]), true));
      expect(seen).toEqual(oracle.sorted.slice(begin, end).map((t, k) => [begin + k, t]));
    }

    for (let i = 0; i < 20; i++) {
      const cuts = Array.from({ length: 15 }, () => Math.floor(random() * (size + 1))).sort((x, y) => x - y);
      const positions = [...cuts, size];
      const ranges = index.fingerprintRanges(owner, positions);
      let previous = 0;
      expect(ranges).toEqual(
        positions.map((position, k) => {
          const upperBound: RangeUpperBound =
            k === positions.length - 1 ? InfiniteUpperBound : timestampFromBytes(oracle.sorted[position]!);
          const range = { type: 1, upperBound, fingerprint: oracle.fingerprint(previous, position) };
          previous = position;
          return range;
        }),
      );
    }
    expect(errors).toEqual([]);
  });

  it("leaves every row unchanged when a stored timestamp is inserted again", async () => {
    const random = seeded(3);
    const timestamps = makeTimestamps(random, 400);
    const { index, insertBatch, nodes } = await setUp(forcedLevels([1, 4, 2, 10, 1, 3]));
    insertBatch(timestamps);
    const before = nodes();
    const sorted = [...timestamps].sort(compareBytes);
    for (const t of [sorted[0]!, sorted[sorted.length - 1]!, sorted[200]!, ...timestamps.slice(0, 30)]) {
      for (const strategy of ["append", "prepend", "insert"] as const) {
        getOrThrow(index.insertTimestamp(owner, t, strategy));
      }
    }
    expect(nodes()).toEqual(before);
  });

  it("keeps owners apart and answers for an owner without timestamps", async () => {
    const { index, insertBatch } = await setUp({ next: seeded(5) });
    insertBatch(makeTimestamps(seeded(1), 50));
    expect(index.getSize(otherOwner)).toBe(0);
    expect(index.fingerprint(otherOwner, 0, 0)).toEqual(emptyFingerprint());
    expect(index.findLowerBound(otherOwner, 0, 0, InfiniteUpperBound)).toBe(0);
    expect(index.fingerprintRanges(otherOwner, [0])).toEqual([
      { type: 1, upperBound: InfiniteUpperBound, fingerprint: emptyFingerprint() },
    ]);
    expect(() => index.fingerprint(owner, 5, 4)).toThrow("invalid begin or end");
  });

  it("reports read failures and yields null; returns insertion failures", async () => {
    const { sqlite, index, errors } = await setUp({ next: seeded(5) });
    getOrThrow(sqlite.exec(sqlStatement`drop table darvo_timestamp`));
    const calls: number[] = [];
    expect([
      index.getSize(owner),
      index.fingerprint(owner, 0, 3),
      index.fingerprintRanges(owner, [1, 2]),
      index.findLowerBound(owner, 0, 3, timestampFromBytes(makeTimestamps(seeded(1), 1)[0]!)),
    ]).toEqual([null, null, null, null]);
    index.iterate(owner, 0, 3, (_t, position) => (calls.push(position), true));
    expect(calls).toEqual([]);
    expect(errors).toHaveLength(5);
    expect(errors.every((error) => (error as { type: string }).type === "SqliteError")).toBe(true);
    const inserted = index.insertTimestamp(owner, makeTimestamps(seeded(1), 1)[0]!, "insert");
    expect(!inserted.ok && inserted.error.type).toBe("SqliteError");
    expect(errors).toHaveLength(5);
  });

  it("stops iterating when the callback says so", async () => {
    const { index, insertBatch } = await setUp({ next: seeded(5) });
    const timestamps = makeTimestamps(seeded(2), 20);
    insertBatch(timestamps);
    const positions: number[] = [];
    index.iterate(owner, 2, 5, (_t, position) => (positions.push(position), position < 3));
    expect(positions).toEqual([2, 3]);
  });

  it("keeps the usage row's first and last timestamps, prepending an older batch", async () => {
    const { sqlite, insertBatch } = await setUp({ next: seeded(5) });
    const sorted = makeTimestamps(seeded(4), 30).sort(compareBytes);
    insertBatch(sorted.slice(10, 20));
    insertBatch([sorted[5]!, sorted[25]!, sorted[15]!]);
    const usage = getOrThrow(sqlite.exec(sqlStatement`select * from darvo_usage`)).rows;
    expect(usage).toEqual([
      { ownerId: owner, storedBytes: 1, firstTimestamp: sorted[5], lastTimestamp: sorted[25] },
    ]);
  });
});

describe("fingerprint halves", () => {
  it("round-trip 48-bit halves that 32-bit operators would cut", () => {
    const bytes = Uint8Array.from([0xff, 0xfe, 0x80, 0, 0, 1, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc]);
    const halves = fingerprintToHalves(bytes as never);
    expect(halves).toEqual({ h1: 0xfffe80000001, h2: 0x123456789abc });
    expect(fingerprintFromHalves(halves)).toEqual(bytes);
  });

  it("draws level k with probability 0.25^(k-1), capped at 10", () => {
    expect(randomSkiplistLevel({ next: () => 0.9 })).toBe(1);
    expect(randomSkiplistLevel({ next: () => 0.25 })).toBe(10);
    expect(randomSkiplistLevel(forcedLevels([4]))).toBe(4);
  });
});
