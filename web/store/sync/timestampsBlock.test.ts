import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Timestamp } from "../timestamps/timestamp";
import { createBuffer } from "./buffer";
import { InfiniteUpperBound } from "./protocolTypes";
import { createTimestampsBlock, decodeRangeUpperBounds, decodeTimestampsBlock } from "./timestampsBlock";

const N = "0123456789abcdef";
const nBytes = [0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef];
const ts = (millis: number, counter: number, nodeId = N) => ({ millis, counter, nodeId }) as Timestamp;

const blockBytes = (timestamps: ReadonlyArray<Timestamp>): number[] => {
  const block = createTimestampsBlock();
  for (const t of timestamps) block.add(t);
  const buffer = createBuffer();
  block.appendTo(buffer);
  expect(buffer.getLength()).toBe(block.getLength());
  return [...buffer.unwrap()];
};

const timestampArb = fc.record({
  millis: fc.integer({ min: 0, max: 2 ** 48 - 2 }),
  counter: fc.integer({ min: 0, max: 65535 }),
  nodeId: fc.constantFrom(N, "ffffffffffffffff", "0000000000000000"),
}) as fc.Arbitrary<Timestamp>;

describe("TimestampsBlock", () => {
  it("writes three timestamps as count, millis differences, counter runs and node-id runs", () => {
    expect(blockBytes([ts(1000, 0), ts(1000, 1), ts(1005, 1)])).toEqual([
      0x03,
      ...[0xe8, 0x07, 0x00, 0x05],
      ...[0x00, 0x01, 0x01, 0x02],
      ...nBytes,
      0x03,
    ]);
  });

  it("folds equal counters and node ids into one run each", () => {
    expect(blockBytes([ts(5, 7), ts(6, 7), ts(6, 7)])).toEqual([3, 5, 1, 0, 7, 3, ...nBytes, 3]);
  });

  it("starts a new node-id run when the node id changes and returns to it", () => {
    const other = "ffffffffffffffff";
    const bytes = blockBytes([ts(1, 0), ts(2, 0, other), ts(3, 0)]);
    expect(bytes).toEqual([3, 1, 1, 1, 0, 3, ...nBytes, 1, ...Array(8).fill(0xff), 1, ...nBytes, 1]);
  });

  it("writes an empty block as the single byte 0", () => {
    expect(blockBytes([])).toEqual([0]);
    expect(decodeTimestampsBlock(createBuffer([0]))).toEqual([]);
  });

  it("refuses a timestamp earlier than the one before it", () => {
    const block = createTimestampsBlock();
    block.add(ts(10, 0));
    expect(() => block.add(ts(9, 0))).toThrow("The delta must be NonNegativeInt");
  });

  it("reads back any list in non-decreasing millis", () => {
    fc.assert(
      fc.property(fc.array(timestampArb, { maxLength: 40 }), (list) => {
        const sorted = [...list].sort((a, b) => a.millis - b.millis);
        const buffer = createBuffer(blockBytes(sorted));
        expect(decodeTimestampsBlock(buffer)).toEqual(sorted);
        expect(buffer.getLength()).toBe(0);
      }),
    );
  });

  it.each([
    ["a millis sum beyond 2^48 − 2", [1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x3f, 0, 1, ...nBytes, 1], "Invalid Millis"],
    ["a counter above 65535", [1, 0, 0x80, 0x80, 0x04, 1, ...nBytes, 1], "Invalid Counter"],
    ["a run longer than the count", [1, 0, 0, 2, ...nBytes, 1], "Invalid run length"],
    ["missing node ids", [2, 0, 0, 0, 2, 1, 2, 3], "Buffer parse ended prematurely"],
    ["nothing at all", [], "Buffer parse ended prematurely"],
  ])("fails to read %s", (_, bytes, message) => {
    expect(() => decodeTimestampsBlock(createBuffer(bytes))).toThrow(message);
  });

  it("counts a final infinite entry that has no data", () => {
    const block = createTimestampsBlock();
    block.add(ts(1000, 0));
    block.addInfiniteUpperBound();
    const buffer = createBuffer();
    block.appendTo(buffer);
    expect([...buffer.unwrap()]).toEqual([2, 0xe8, 0x07, 0, 1, ...nBytes, 1]);
    expect(decodeRangeUpperBounds(buffer)).toEqual([ts(1000, 0), InfiniteUpperBound]);
    expect(decodeRangeUpperBounds(createBuffer([1]))).toEqual([InfiniteUpperBound]);
    expect(decodeRangeUpperBounds(createBuffer([0]))).toEqual([]);
  });
});
