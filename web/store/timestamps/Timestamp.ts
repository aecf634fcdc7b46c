import { brand } from "../types/Brand";
import { object } from "../types/ObjectType";
import type { RandomBytes } from "../types/Random";
import { lessThanOrEqualTo, NonNegativeInt } from "../types/Refinements";
import { regex } from "../types/StringTypes";
import type { InferType } from "../types/Type";

/** The greatest millis: 2^48 − 2, so that one value above every real stamp stays free. */
const greatestMillis = 281474976710654;
export const maxCounter = 65535;

export const Millis = brand("Millis", lessThanOrEqualTo(greatestMillis)(NonNegativeInt));
export type Millis = InferType<typeof Millis>;
export const maxMillis = greatestMillis as Millis;

export const Counter = brand("Counter", lessThanOrEqualTo(maxCounter)(NonNegativeInt));
export type Counter = InferType<typeof Counter>;

export const NodeId = regex("NodeId", /^[0-9a-f]{16}$/);
export type NodeId = InferType<typeof NodeId>;

/** The hybrid-logical-clock stamp of one synchronised change. */
export const Timestamp = object({ millis: Millis, counter: Counter, nodeId: NodeId });
export type Timestamp = InferType<typeof Timestamp>;

declare const timestampBytesBrand: unique symbol;
/** The 16-byte big-endian form; its byte order is the time order. */
export type TimestampBytes = Uint8Array & { readonly [timestampBytesBrand]: true };

export const timestampBytesLength = 16;

const hexDigits = "0123456789abcdef";

export const bytesToHex = (bytes: Uint8Array): string => {
  let out = "";
  for (let i = 0; i < bytes.length; i++) out += hexDigits[bytes[i]! >> 4]! + hexDigits[bytes[i]! & 15]!;
  return out;
};

/** Writes a node id's 8 bytes into `out` at `offset`. */
export const writeNodeId = (nodeId: string, out: Uint8Array, offset: number): void => {
  for (let i = 0; i < 8; i++) out[offset + i] = Number.parseInt(nodeId.slice(i * 2, i * 2 + 2), 16);
};

export const timestampToBytes = (timestamp: Timestamp): TimestampBytes => {
  const bytes = new Uint8Array(timestampBytesLength);
  // 48 bits do not survive JavaScript's 32-bit bitwise operators: split arithmetically.
  const high = Math.floor(timestamp.millis / 2 ** 32);
  const low = timestamp.millis % 2 ** 32;
  bytes[0] = high >>> 8;
  bytes[1] = high & 0xff;
  bytes[2] = low >>> 24;
  bytes[3] = (low >>> 16) & 0xff;
  bytes[4] = (low >>> 8) & 0xff;
  bytes[5] = low & 0xff;
  bytes[6] = timestamp.counter >>> 8;
  bytes[7] = timestamp.counter & 0xff;
  writeNodeId(timestamp.nodeId, bytes, 8);
  return bytes as TimestampBytes;
};

export const timestampFromBytes = (bytes: Uint8Array): Timestamp => {
  const high = (bytes[0]! << 8) | bytes[1]!;
  const low = ((bytes[2]! << 24) >>> 0) + ((bytes[3]! << 16) | (bytes[4]! << 8) | bytes[5]!);
  return {
    millis: (high * 2 ** 32 + low) as Millis,
    counter: ((bytes[6]! << 8) | bytes[7]!) as Counter,
    nodeId: bytesToHex(bytes.subarray(8, 16)) as NodeId,
  };
};

/** Of two byte arrays the longer is the greater; of equal length the first differing byte decides. */
export const compareBytes = (a: Uint8Array, b: Uint8Array): number => {
  if (a.length !== b.length) return a.length - b.length;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return a[i]! - b[i]!;
  return 0;
};

export const timestampEquals = (a: Timestamp, b: Timestamp): boolean =>
  a.millis === b.millis && a.counter === b.counter && a.nodeId === b.nodeId;

export const timestampToDateIso = (timestamp: Timestamp): string => new Date(timestamp.millis).toISOString();

/** Millis 0, counter 0 and a fresh random node id: drawn once per store. */
export const createInitialTimestamp = (randomBytes: RandomBytes): Timestamp => ({
  millis: 0 as Millis,
  counter: 0 as Counter,
  nodeId: bytesToHex(randomBytes.create(8)) as NodeId,
});
