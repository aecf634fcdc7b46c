import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { OwnerId, OwnerWriteKey } from "../types/ownerTypes";
import type { Timestamp } from "../timestamps/timestamp";
import { decodeProtocolMessage } from "./protocolMessage";
import { createProtocolMessageBuilder } from "./protocolMessageBuilder";
import {
  InfiniteUpperBound,
  MessageType,
  ProtocolErrorCode,
  RangeType,
  SubscriptionFlag,
  type Fingerprint,
} from "./protocolTypes";
import { createTimestampsBlock } from "./timestampsBlock";

const ownerId = "AAECAwQFBgcICQoLDA0ODw" as OwnerId;
const ownerBytes = Array.from({ length: 16 }, (_, i) => i);
const N = "0123456789abcdef";
const nBytes = [0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef];
const ts = (millis: number, counter = 0) => ({ millis, counter, nodeId: N }) as Timestamp;
const writeKey = Uint8Array.from({ length: 16 }, () => 0x77) as OwnerWriteKey;
const fingerprint = Uint8Array.from({ length: 12 }, (_, i) => 0xf0 + i) as Fingerprint;

const request = (options: Partial<Parameters<typeof createProtocolMessageBuilder>[1]> = {}) =>
  createProtocolMessageBuilder(ownerId, { messageType: MessageType.Request, ...options });

describe("writing messages", () => {
  it("writes an unsubscription request in 21 bytes", () => {
    const bytes = request({ subscriptionFlag: SubscriptionFlag.Unsubscribe }).unwrap();
    expect([...bytes]).toEqual([1, ...ownerBytes, 0, 0, 2, 0]);
    expect(bytes.length).toBe(21);
  });

  it("writes the write key, changes and a range part", () => {
    const builder = request({ writeKey, subscriptionFlag: SubscriptionFlag.Subscribe });
    builder.addMessage({ timestamp: ts(1000), change: Uint8Array.of(9, 8, 7) });
    builder.addRange({ type: RangeType.Fingerprint, upperBound: ts(2000, 1), fingerprint });
    builder.addRange({ type: RangeType.Timestamps, upperBound: InfiniteUpperBound, timestamps: [ts(2000, 1)] });
    expect([...builder.unwrap()]).toEqual([
      ...[1, ...ownerBytes, 0, 1, ...Array(16).fill(0x77), 1],
      ...[1, 0xe8, 0x07, 0, 1, ...nBytes, 1],
      ...[3, 9, 8, 7],
      ...[2, 0xd0, 0x0f, 1, 1, ...nBytes, 1],
      ...[1, 2],
      ...fingerprint,
      ...[1, 0xd0, 0x0f, 1, 1, ...nBytes, 1],
    ]);
  });

  it("writes one infinite range as a bound block of count 1 without entries", () => {
    const builder = request();
    builder.addRange({ type: RangeType.Skip, upperBound: InfiniteUpperBound });
    expect([...builder.unwrap()]).toEqual([1, ...ownerBytes, 0, 0, 0, 0, 1, 0]);
  });

  it("counts the ranges part with its 22-byte reserve", () => {
    const builder = request();
    expect(builder.getSize()).toBe(21);
    builder.addRange({ type: RangeType.Skip, upperBound: InfiniteUpperBound });
    expect(builder.getSize()).toBe(21 + 2 + 22);
  });

  it("refuses ranges after the infinite one and a message without it", () => {
    const builder = request();
    builder.addRange({ type: RangeType.Skip, upperBound: ts(5) });
    expect(() => builder.unwrap()).toThrow("The last range's upperBound must be InfiniteUpperBound");
    builder.addRange({ type: RangeType.Skip, upperBound: InfiniteUpperBound });
    expect(() => builder.addRange({ type: RangeType.Skip, upperBound: InfiniteUpperBound })).toThrow(
      "Cannot add a range after an InfiniteUpperBound range",
    );
  });

  it("answers the size questions with their fixed reserves", () => {
    const builder = request({ totalMaxSize: 200, rangesMaxSize: 850 });
    const change = { timestamp: ts(1), change: new Uint8Array(119) };
    expect(builder.canAddMessage(change)).toBe(true); // 21 + 60 + 119 = 200
    expect(builder.canAddMessage({ ...change, change: new Uint8Array(120) })).toBe(false);
    expect(builder.canSplitRange()).toBe(true); // 0 + 800
    builder.addRange({ type: RangeType.Fingerprint, upperBound: ts(1), fingerprint });
    // ranges part: bound block 12 + type 1 + fingerprint 12 + reserve 22 = 47
    expect(builder.canSplitRange()).toBe(true);
    builder.addRange({ type: RangeType.Fingerprint, upperBound: ts(2), fingerprint });
    expect(builder.canSplitRange()).toBe(false);
    // Ranges full, yet a small change still fits the whole message.
    expect(builder.canAddMessage({ timestamp: ts(3), change: new Uint8Array(10) })).toBe(true);
  });

  it("weighs a collected timestamps range together with a change", () => {
    const builder = request({ totalMaxSize: 300, rangesMaxSize: 70 });
    const block = createTimestampsBlock();
    block.add(ts(1));
    expect(block.getLength()).toBe(13);
    // Y = 0 + 13 + 50 = 63; 21 + 63 + 60 + 156 = 300
    expect(builder.canAddTimestampsRangeAndMessage(block)).toBe(true);
    expect(builder.canAddTimestampsRangeAndMessage(block, new Uint8Array(156))).toBe(true);
    expect(builder.canAddTimestampsRangeAndMessage(block, new Uint8Array(157))).toBe(false);
    for (let i = 2; i < 6; i++) block.add(ts(i, i));
    expect(builder.canAddTimestampsRangeAndMessage(block)).toBe(false);
  });

  it("fails when a change or a range makes the message too big", () => {
    const builder = request({ totalMaxSize: 40 });
    expect(() => builder.addMessage({ timestamp: ts(1), change: new Uint8Array(10) })).toThrow(
      "the message is too big",
    );
    const ranges = request({ totalMaxSize: 40 });
    expect(() =>
      ranges.addRange({ type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint }),
    ).toThrow("the range 1 is too big");
  });
});

const responseHeader = (errorCode: number) => [1, ...ownerBytes, MessageType.Response, errorCode];

describe("reading messages", () => {
  it("reads back what the builder wrote", () => {
    const builder = request({ writeKey, subscriptionFlag: SubscriptionFlag.Subscribe });
    builder.addMessage({ timestamp: ts(1000), change: Uint8Array.of(1) });
    builder.addMessage({ timestamp: ts(1000, 1), change: Uint8Array.of(2, 3) });
    builder.addRange({ type: RangeType.Skip, upperBound: ts(1500) });
    builder.addRange({ type: RangeType.Fingerprint, upperBound: ts(2000, 1), fingerprint });
    builder.addRange({ type: RangeType.Timestamps, upperBound: InfiniteUpperBound, timestamps: [ts(2000, 1), ts(3000)] });
    expect(decodeProtocolMessage(builder.unwrap())).toEqual({
      version: 1,
      ownerId,
      messageType: MessageType.Request,
      writeKey,
      subscriptionFlag: SubscriptionFlag.Subscribe,
      messages: [
        { timestamp: ts(1000), change: Uint8Array.of(1) },
        { timestamp: ts(1000, 1), change: Uint8Array.of(2, 3) },
      ],
      ranges: [
        { type: RangeType.Skip, upperBound: ts(1500) },
        { type: RangeType.Fingerprint, upperBound: ts(2000, 1), fingerprint },
        { type: RangeType.Timestamps, upperBound: InfiniteUpperBound, timestamps: [ts(2000, 1), ts(3000)] },
      ],
    });
  });

  it("reads a response's error code and a broadcast's short header", () => {
    expect(decodeProtocolMessage(Uint8Array.from([...responseHeader(ProtocolErrorCode.WriteKeyError), 0]))).toEqual({
      version: 1,
      ownerId,
      messageType: MessageType.Response,
      errorCode: ProtocolErrorCode.WriteKeyError,
      messages: [],
      ranges: [],
    });
    expect(decodeProtocolMessage(Uint8Array.from([1, ...ownerBytes, MessageType.Broadcast, 0, 0]))).toEqual({
      version: 1,
      ownerId,
      messageType: MessageType.Broadcast,
      messages: [],
      ranges: [],
    });
  });

  it.each([
    ["a cut owner id", [1, 0, 1, 2], "Buffer parse ended prematurely"],
    ["an unknown message type", [1, ...ownerBytes, 3, 0], "Invalid MessageType"],
    ["an unknown error code", [...responseHeader(5), 0], "Invalid ProtocolErrorCode: 5"],
    ["a change body cut short", [...responseHeader(0), 1, 0, 0, 1, ...nBytes, 1, 4, 1, 2], "Buffer parse ended prematurely"],
    ["an unknown range type", [...responseHeader(0), 0, 1, 3], "Invalid RangeType: 3"],
    ["a fingerprint cut short", [...responseHeader(0), 0, 1, 1, 1, 2, 3], "Buffer parse ended prematurely"],
    ["a version beyond 2^53 − 1", [0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff], "Invalid NonNegativeInt"],
  ])("throws on %s", (_, bytes, message) => {
    expect(() => decodeProtocolMessage(Uint8Array.from(bytes))).toThrow(message);
  });

  it("has no ranges when the range count is 0", () => {
    expect(decodeProtocolMessage(Uint8Array.from([...responseHeader(0), 0, 0])).ranges).toEqual([]);
  });

  it("only ever throws errors on arbitrary bytes after a valid header", () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 120 }), (tail) => {
        try {
          decodeProtocolMessage(Uint8Array.from([...responseHeader(0), ...tail]));
        } catch (error) {
          expect(error).toBeInstanceOf(Error);
        }
      }),
      { numRuns: 2000 },
    );
  });
});
