import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createRandomBytes } from "../types/random";
import {
  compareBytes,
  createInitialTimestamp,
  Timestamp,
  timestampFromBytes,
  timestampToBytes,
  timestampToDateIso,
} from "./timestamp";

const ts = (millis: number, counter: number, nodeId: string) => ({ millis, counter, nodeId }) as Timestamp;

const timestampArb = fc
  .record({
    millis: fc.oneof(fc.integer({ min: 0, max: 2 ** 48 - 2 }), fc.constantFrom(0, 2 ** 32 - 1, 2 ** 32, 2 ** 48 - 2)),
    counter: fc.integer({ min: 0, max: 65535 }),
    nodeId: fc.uint8Array({ minLength: 8, maxLength: 8 }).map((b) => Buffer.from(b).toString("hex")),
  })
  .map((t) => t as Timestamp);

describe("TimestampBytes", () => {
  it.each([
    [ts(1, 2, "0000000000000000"), [0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0]],
    [
      ts(2 ** 48 - 2, 65535, "0123456789abcdef"),
      [0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0xff, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef],
    ],
    [ts(2 ** 32, 256, "ffffffffffffffff"), [0, 1, 0, 0, 0, 0, 1, 0, ...Array(8).fill(0xff)]],
  ])("writes %j big-endian and reads it back", (timestamp, bytes) => {
    expect([...timestampToBytes(timestamp)]).toEqual(bytes);
    expect(timestampFromBytes(Uint8Array.from(bytes))).toEqual(timestamp);
  });

  it("round trips every timestamp and orders bytes as millis, then counter, then node id", () => {
    const order = (a: Timestamp, b: Timestamp) =>
      Math.sign(a.millis - b.millis || a.counter - b.counter || (a.nodeId < b.nodeId ? -1 : a.nodeId > b.nodeId ? 1 : 0));
    fc.assert(
      fc.property(timestampArb, timestampArb, (a, b) => {
        expect(timestampFromBytes(timestampToBytes(a))).toEqual(a);
        expect(Math.sign(compareBytes(timestampToBytes(a), timestampToBytes(b)))).toBe(order(a, b));
      }),
    );
  });

  it("compares byte arrays of different lengths by length first", () => {
    expect(compareBytes(Uint8Array.of(9), Uint8Array.of(0, 0))).toBeLessThan(0);
    expect(compareBytes(Uint8Array.of(1, 2), Uint8Array.of(1, 2))).toBe(0);
  });
});

describe("Timestamp", () => {
  it("accepts millis up to 2^48 − 2, counters up to 65535 and 16 lowercase hex digits", () => {
    expect(Timestamp.is(ts(2 ** 48 - 2, 65535, "0123456789abcdef"))).toBe(true);
    expect(Timestamp.fromUnknown(ts(2 ** 48 - 1, 65536, "0123456789ABCDEF"))).toEqual({
      ok: false,
      error: {
        type: "Object",
        value: ts(2 ** 48 - 1, 65536, "0123456789ABCDEF"),
        reason: {
          kind: "Props",
          errors: {
            millis: {
              type: "Millis",
              value: 2 ** 48 - 1,
              parentError: { type: "LessThanOrEqualTo", value: 2 ** 48 - 1, max: 2 ** 48 - 2 },
            },
            counter: {
              type: "Counter",
              value: 65536,
              parentError: { type: "LessThanOrEqualTo", value: 65536, max: 65535 },
            },
            nodeId: { type: "Regex", value: "0123456789ABCDEF", name: "NodeId", pattern: "^[0-9a-f]{16}$" },
          },
        },
      },
    });
  });

  it("writes the millis of a stamp as a 24-character UTC text", () => {
    expect(timestampToDateIso(ts(0, 5, "0000000000000000"))).toBe("1970-01-01T00:00:00.000Z");
    expect(timestampToDateIso(ts(1704067200123, 0, "0000000000000000"))).toBe("2024-01-01T00:00:00.123Z");
  });

  it("starts at millis 0 and counter 0 with a fresh node id", () => {
    const random = createRandomBytes();
    const a = createInitialTimestamp(random);
    expect(Timestamp.is(a)).toBe(true);
    expect([a.millis, a.counter]).toEqual([0, 0]);
    expect(createInitialTimestamp(random).nodeId).not.toBe(a.nodeId);
  });
});
