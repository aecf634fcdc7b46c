/**
 * Range fingerprints against a vector computed outside our code (Python's
 * hashlib, see fixtures/fingerprint-vector.py). The other fingerprint tests
 * compare our index with our relay, which both call the same function; only
 * fixed bytes show that a peer following the wire format would agree.
 */
import { describe, expect, it } from "vitest";
import vector from "./fixtures/fingerprint-vector.json";
import { getOrThrow } from "../../web/store/types/result";
import { openMemoryDatabase } from "../../web/store/sql/sqlDatabase.testing";
import { createTimestampTable, createUsageTable } from "../../web/store/sql/storeTables";
import { timestampFromBytes, timestampToBytes, type Timestamp, type TimestampBytes } from "../../web/store/timestamps/timestamp";
import { timestampFingerprint } from "../../web/store/timestamps/timestampFingerprint";
import { createTimestampIndex, type TimestampRangeReader } from "../../web/store/timestamps/timestampIndex";
import { recordTimestamps } from "../../web/store/timestamps/timestampRecording";
import { InfiniteUpperBound } from "../../web/store/sync/protocolTypes";
import { createRelayCore } from "../relay/RelayCore";

const owner = new Uint8Array(16).fill(3);
const hex = (bytes: Uint8Array | null): string | null => (bytes ? Buffer.from(bytes).toString("hex") : null);
const fromHex = (text: string) => Uint8Array.from(Buffer.from(text, "hex")) as TimestampBytes;

/** Levels 1, 3, 10, 2, 1 in turn, so the index walks more than one level. */
const forcedLevels = () => {
  const draws = [0.9, 0.1, 0.1, 0.9, ...Array<number>(9).fill(0.1), 0.1, 0.9, 0.9];
  let next = 0;
  return { next: () => draws[next++ % draws.length]! };
};

const timestampIndex = async (): Promise<TimestampRangeReader> => {
  const sqlite = await openMemoryDatabase();
  for (const query of [...createTimestampTable, createUsageTable]) getOrThrow(sqlite.exec(query));
  const index = createTimestampIndex({
    sqlite,
    random: forcedLevels(),
    onStorageError: (error) => {
      throw new Error(JSON.stringify(error));
    },
  });
  const given = vector.timestamps.map((entry) => fromHex(entry.bytes));
  const recorder = getOrThrow(recordTimestamps(sqlite, index, owner, given[0]!));
  for (const t of given) getOrThrow(recorder.record(t));
  getOrThrow(recorder.finish());
  return index;
};

const testRelay = async (): Promise<TimestampRangeReader> => {
  const relay = createRelayCore();
  relay.storage.insert(
    owner,
    vector.timestamps.map((entry) => ({ timestamp: fromHex(entry.bytes), change: new Uint8Array([1]) })),
  );
  return relay.storage;
};

describe("fingerprints against an independently computed vector", () => {
  it.each(vector.timestamps)("timestamp $millis/$counter/$nodeId has the fixed bytes and fingerprint", (entry) => {
    const timestamp = { millis: entry.millis, counter: entry.counter, nodeId: entry.nodeId } as Timestamp;
    const bytes = timestampToBytes(timestamp);
    expect(hex(bytes)).toBe(entry.bytes);
    expect(hex(timestampFingerprint(bytes))).toBe(entry.fingerprint);
  });

  describe.each([
    { store: "the SQL timestamp index", open: timestampIndex },
    { store: "the test relay's storage", open: testRelay },
  ])("$store", ({ open }) => {
    it.each(vector.ranges)("fingerprints [$begin, $end) as the vector says", async ({ begin, end, fingerprint }) => {
      const storage = await open();
      expect(storage.getSize(owner)).toBe(vector.sorted.length);
      expect(hex(storage.fingerprint(owner, begin, end))).toBe(fingerprint);
    });

    it("answers consecutive ranges with the vector's fingerprints and bounds", async () => {
      const storage = await open();
      const range = (begin: number, end: number) => ({
        upperBound:
          end === vector.sorted.length ? InfiniteUpperBound : timestampFromBytes(fromHex(vector.sorted[end]!)),
        fingerprint: vector.ranges.find((r) => r.begin === begin && r.end === end)!.fingerprint,
      });
      const ranges = storage.fingerprintRanges(owner, [1, 3, 5]);
      expect(ranges?.map((r) => ({ upperBound: r.upperBound, fingerprint: hex(r.fingerprint) }))).toEqual([
        range(0, 1),
        range(1, 3),
        range(3, 5),
      ]);
    });
  });
});
