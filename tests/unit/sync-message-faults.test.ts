/**
 * A relay message with one part that cannot be read, handled by the sync
 * engine: what can be read of it is stored and answered, the bad part is
 * reported, and only a header that cannot be read refuses the whole message.
 */
import { afterEach, describe, expect, test } from "vitest";
import type { DbChange } from "../../web/store/types/DbChange";
import { createId, idToIdBytes } from "../../web/store/types/Id";
import { createRandomBytes } from "../../web/store/types/Random";
import { getOrThrow } from "../../web/store/types/Result";
import { sqlStatement } from "../../web/store/sql/Sql";
import { createBuffer } from "../../web/store/sync/Buffer";
import { encryptChange } from "../../web/store/sync/ChangeEncryption";
import { encodeVarint } from "../../web/store/sync/Encoding";
import { createAppOwner, createOwnerSecret, type AppOwner } from "../../web/store/sync/OwnerKeys";
import { decodeProtocolMessage } from "../../web/store/sync/ProtocolMessage";
import { RangeType } from "../../web/store/sync/ProtocolTypes";
import { createSymmetricCrypto } from "../../web/store/sync/SymmetricCrypto";
import type { Counter, Millis, NodeId, Timestamp } from "../../web/store/timestamps/Timestamp";
import { createFakeClock, createMemoryLink } from "../relay/MemoryLink";
import { createTestDevice } from "../relay/TestDevice";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);

let cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

const varint = (value: number): number[] => {
  const buffer = createBuffer();
  encodeVarint(buffer, value);
  return [...buffer.unwrap()];
};

const nodeId = "00000000000000ab";
const nodeBytes = [0, 0, 0, 0, 0, 0, 0, 0xab];

interface Stamp {
  readonly millis: number;
  readonly counter: number;
}

/** A timestamps block written as it stands, in range or not: one run per entry. */
const block = (stamps: ReadonlyArray<Stamp>, count = stamps.length): number[] => [
  ...varint(count),
  ...stamps.flatMap((stamp, i) => varint(stamp.millis - (i > 0 ? stamps[i - 1]!.millis : 0))),
  ...stamps.flatMap((stamp) => [...varint(stamp.counter), 1]),
  ...stamps.flatMap(() => [...nodeBytes, 1]),
];

/** A range part: the bounds (the last one infinite), then each range's type and payload. */
const rangesPart = (ranges: ReadonlyArray<{ readonly bound?: Stamp; readonly type: number; readonly payload?: number[] }>) => [
  ...block(ranges.flatMap((range) => (range.bound ? [range.bound] : [])), ranges.length),
  ...ranges.flatMap((range) => varint(range.type)),
  ...ranges.flatMap((range) => range.payload ?? []),
];

const body = (bytes: Uint8Array): number[] => [...varint(bytes.length), ...bytes];

const start = Date.now();
const first: Stamp = { millis: start - 2000, counter: 0 };
const second: Stamp = { millis: start - 1000, counter: 0 };

/** Two valid changes of `owner`, sealed under `first` and `second`. */
const sealedPair = (owner: AppOwner) =>
  [first, second].map((stamp, i) => {
    const timestamp = { millis: stamp.millis as Millis, counter: stamp.counter as Counter, nodeId: nodeId as NodeId } satisfies Timestamp;
    const change = { table: "recipes", id: createId(randomBytes), values: { title: `Valid ${i}` }, isInsert: true, isDelete: null } as DbChange;
    return encryptChange(crypto, { timestamp, change }, owner.encryptionKey);
  });

const damaged = (bytes: Uint8Array): Uint8Array => {
  const copy = bytes.slice();
  copy[copy.length - 1]! ^= 1;
  return copy;
};

/** A response of the relay's: its header, then `rest`. */
const response = (owner: AppOwner, rest: number[], errorCode = 0) =>
  Uint8Array.from([1, ...idToIdBytes(owner.id), 1, errorCode, ...rest]);

const cases: ReadonlyArray<{
  readonly fault: string;
  readonly message: (owner: AppOwner, bodies: Uint8Array[]) => Uint8Array;
  readonly stored: number;
  readonly reported: ReadonlyArray<object>;
  /** Changes refused alone, remembered so that they are not asked for again at once. */
  readonly remembered: number;
  /** The types of the ranges the device answers with; null when it does not answer. */
  readonly answer: ReadonlyArray<number> | null;
}> = [
  {
    fault: "a change under a millis beyond 2^48 − 2",
    message: (owner, [a, b]) =>
      response(owner, [...block([first, second, { millis: 2 ** 48 - 1, counter: 0 }]), ...body(a!), ...body(b!), ...body(a!)]),
    stored: 2,
    reported: [{ type: "ProtocolInvalidDataError", error: { message: "Invalid Millis" } }],
    remembered: 1,
    answer: null,
  },
  {
    fault: "a change under a counter above 65535",
    message: (owner, [a, b]) =>
      response(owner, [...block([first, { millis: second.millis, counter: 70_000 }]), ...body(a!), ...body(b!)]),
    stored: 1,
    reported: [{ type: "ProtocolInvalidDataError", error: { message: "Invalid Counter" } }],
    remembered: 1,
    answer: null,
  },
  {
    fault: "a change that does not decrypt",
    message: (owner, [a, b]) => response(owner, [...block([first, second]), ...body(a!), ...body(damaged(b!))]),
    stored: 1,
    reported: [{ type: "SymmetricCryptoDecryptError" }],
    remembered: 1,
    answer: null,
  },
  {
    // Each change's body says its own timestamp: a run that claims too many misplaces nothing it would not catch.
    fault: "a counter run longer than the entries left",
    message: (owner, [a, b]) =>
      response(owner, [
        ...[2, ...varint(first.millis), ...varint(second.millis - first.millis), 0, 5, ...nodeBytes, 2],
        ...body(a!),
        ...body(b!),
      ]),
    stored: 2,
    reported: [],
    remembered: 0,
    answer: null,
  },
  {
    fault: "a change part that breaks off",
    message: (owner, [a, b]) => response(owner, [...block([first, second]), ...body(a!), ...body(b!).slice(0, 20)]),
    stored: 1,
    reported: [{ type: "ProtocolInvalidDataError", error: { message: "Buffer parse ended prematurely" } }],
    remembered: 0,
    answer: null,
  },
  {
    fault: "a range bound out of range",
    message: (owner, [a, b]) =>
      response(owner, [
        ...block([first, second]),
        ...body(a!),
        ...body(b!),
        ...rangesPart([
          { bound: { millis: 2 ** 48 + 5, counter: 0 }, type: RangeType.Timestamps, payload: block([first, second]) },
          { type: RangeType.Skip },
        ]),
      ]),
    stored: 2,
    reported: [],
    remembered: 0,
    answer: null,
  },
  {
    // A counter that falls from one bound to the next: the second range covers nothing.
    fault: "range bounds that go back",
    message: (owner, [a, b]) =>
      response(owner, [
        ...block([first, second]),
        ...body(a!),
        ...body(b!),
        ...rangesPart([
          { bound: { millis: first.millis, counter: 5 }, type: RangeType.Skip },
          { bound: first, type: RangeType.Fingerprint, payload: Array<number>(12).fill(0) },
          { type: RangeType.Timestamps, payload: block([second]) },
        ]),
      ]),
    stored: 2,
    reported: [],
    remembered: 0,
    answer: null,
  },
  {
    fault: "an unknown range type after a range that can be read",
    message: (owner, [a, b]) =>
      response(owner, [
        ...block([first, second]),
        ...body(a!),
        ...body(b!),
        ...rangesPart([{ bound: second, type: RangeType.Timestamps, payload: block([first]) }, { type: 9 }]),
      ]),
    stored: 2,
    reported: [{ type: "ProtocolInvalidDataError", error: { message: "Invalid RangeType: 9" } }],
    remembered: 0,
    // The first range holds what the device holds; the rest it describes afresh.
    answer: [RangeType.Skip, RangeType.Timestamps],
  },
  {
    fault: "range bounds that cannot be read",
    message: (owner, [a, b]) =>
      response(owner, [...block([first, second]), ...body(a!), ...body(b!), 2, ...Array<number>(9).fill(0xff)]),
    stored: 2,
    reported: [{ type: "ProtocolInvalidDataError", error: { message: "Invalid NonNegativeInt" } }],
    remembered: 0,
    answer: [RangeType.Timestamps],
  },
  {
    // Without the code, nothing says whether the rest means anything.
    fault: "an unknown error code",
    message: (owner, [a, b]) => response(owner, [...block([first, second]), ...body(a!), ...body(b!)], 9),
    stored: 0,
    reported: [{ type: "ProtocolInvalidDataError", error: { message: "Invalid ProtocolErrorCode: 9" } }],
    remembered: 0,
    answer: null,
  },
];

describe("a relay message with a part that cannot be read", () => {
  test.each(cases)("$fault: $stored stored, the rest reported", async ({ message, stored, reported, remembered, answer }) => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const bodies = sealedPair(owner);
    const requests: Uint8Array[] = [];
    const link = createMemoryLink({
      handle: (bytes, from) => {
        requests.push(bytes);
        // The answer to the device's opening request.
        if (requests.length === 1) from.send(message(owner, bodies));
      },
    });
    const clock = createFakeClock(start);
    const device = await createTestDevice(owner, "memory://relay", {
      createWebSocket: link.createWebSocket,
      yieldToPage: link.yieldToPage,
      time: { now: clock.now },
      timers: clock.timers,
    });
    cleanup.push(() => device.stop());
    await link.idle();

    expect(device.rows().length).toBe(stored);
    expect(device.errors).toMatchObject(reported);
    expect(device.errors.length).toBe(reported.length);
    const answers = requests.slice(1).map((bytes) => decodeProtocolMessage(bytes).ranges.map((range) => range.type));
    expect(answers).toEqual(answer ? [answer] : []);
    const rejected = getOrThrow(device.sqlite.exec(sqlStatement`select count(*) as n from darvo_rejected_timestamp;`));
    expect(rejected.rows[0]!["n"]).toBe(remembered);
  });
});
