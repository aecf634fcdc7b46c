import type { Id } from "../types/Id";
import type { OwnerWriteKey } from "../types/OwnerTypes";
import { createBuffer, type ByteBuffer } from "./Buffer";
import { decodeBytes, decodeId, decodeVarint } from "./Encoding";
import {
  MessageType,
  ProtocolErrorCode,
  RangeType,
  SubscriptionFlag,
  type EncryptedDbChangeMessage,
  type Fingerprint,
  type ReceivedChange,
  type Range,
  fingerprintSize,
} from "./ProtocolTypes";
import { decodeRangeUpperBounds, decodeTimestampsBlock, type OutOfRange } from "./TimestampsBlock";

// The decoders throw on malformed input; whoever handles a received message
// turns the exception into a "ProtocolInvalidDataError". The readers of a
// received message's changes and ranges take all that can be read instead.

const isOneOf = <T extends number>(values: Readonly<Record<string, T>>, value: number): value is T =>
  Object.values(values).includes(value as T);

export const decodeMessageType = (buffer: ByteBuffer): MessageType => {
  const type = buffer.shift();
  if (!isOneOf(MessageType, type)) throw new Error("Invalid MessageType");
  return type;
};

export const decodeErrorCode = (buffer: ByteBuffer): ProtocolErrorCode => {
  const code = buffer.shift();
  if (!isOneOf(ProtocolErrorCode, code)) throw new Error(`Invalid ProtocolErrorCode: ${code}`);
  return code;
};

interface RequestHeader {
  readonly writeKey: OwnerWriteKey | null;
  readonly subscriptionFlag: SubscriptionFlag;
}

/** The part of a request's header after its message type. */
export const decodeRequestHeader = (buffer: ByteBuffer): RequestHeader => {
  const hasWriteKey = buffer.shift();
  if (hasWriteKey !== 0 && hasWriteKey !== 1) throw new Error("Invalid write key flag");
  const writeKey = hasWriteKey === 1 ? (buffer.shiftN(16) as OwnerWriteKey) : null;
  const subscriptionFlag = buffer.shift();
  if (!isOneOf(SubscriptionFlag, subscriptionFlag)) throw new Error("Invalid SubscriptionFlag");
  return { writeKey, subscriptionFlag };
};

export const decodeChanges = (buffer: ByteBuffer): EncryptedDbChangeMessage[] =>
  decodeTimestampsBlock(buffer).map((timestamp) => ({ timestamp, change: decodeBytes(buffer) }));

/**
 * The changes of a received message, as many as can be read. A change whose
 * timestamp is out of range is read with `invalid` saying why (its timestamp
 * then the greatest valid one not above it), so that it can be refused
 * alone. `fault` says why reading stopped early; the bytes after it, the
 * ranges included, cannot be found.
 */
export const readChanges = (buffer: ByteBuffer): { readonly changes: ReceivedChange[]; readonly fault: unknown } => {
  const invalid = new Map<number, Error>();
  const changes: ReceivedChange[] = [];
  try {
    const timestamps = decodeTimestampsBlock(buffer, (index, reason) => {
      // A run too long only misplaces counters or node ids, which each change's own body checks.
      if (reason !== "Invalid run length") invalid.set(index, new Error(reason));
    });
    for (const [index, timestamp] of timestamps.entries()) {
      const change = decodeBytes(buffer);
      const error = invalid.get(index);
      changes.push(error ? { timestamp, change, invalid: error } : { timestamp, change });
    }
  } catch (fault) {
    return { changes, fault };
  }
  return { changes, fault: null };
};

/**
 * The ranges of a received message, as many as can be read: none when no
 * bytes are left or the count is 0. A bound out of range is read as the
 * greatest valid timestamp not above it, which splits the local timestamps
 * where the relay's own would. When reading stops early, `fault` says why,
 * and what the ranges from `ranges.length` on said up to the infinite bound
 * is unknown: their payloads cannot be found.
 */
export const readRanges = (
  buffer: ByteBuffer,
  outOfRange: OutOfRange = () => {},
): { readonly ranges: Range[]; readonly fault: unknown } => {
  const ranges: Range[] = [];
  try {
    if (buffer.getLength() === 0) return { ranges, fault: null };
    const upperBounds = decodeRangeUpperBounds(buffer, outOfRange);
    // Unknown types are still read: only the payloads from the first of them on cannot be found.
    const types = upperBounds.map(() => decodeVarint(buffer));
    for (const [i, upperBound] of upperBounds.entries()) {
      const type = types[i]!;
      if (type === RangeType.Skip) ranges.push({ type, upperBound });
      else if (type === RangeType.Fingerprint) {
        ranges.push({ type, upperBound, fingerprint: buffer.shiftN(fingerprintSize) as Fingerprint });
      } else if (type === RangeType.Timestamps) {
        ranges.push({ type, upperBound, timestamps: decodeTimestampsBlock(buffer, outOfRange) });
      } else throw new Error(`Invalid RangeType: ${type}`);
    }
  } catch (fault) {
    return { ranges, fault };
  }
  return { ranges, fault: null };
};

/** The ranges of a message; none when no bytes are left or the count is 0. Throws on anything malformed. */
export const decodeRanges = (buffer: ByteBuffer): Range[] => {
  const { ranges, fault } = readRanges(buffer, (_index, reason) => {
    throw new Error(reason);
  });
  if (fault) throw fault;
  return ranges;
};

export type ProtocolMessageHeader =
  | ({ readonly messageType: typeof MessageType.Request } & RequestHeader)
  | { readonly messageType: typeof MessageType.Response; readonly errorCode: ProtocolErrorCode }
  | { readonly messageType: typeof MessageType.Broadcast };

export type ProtocolMessage = ProtocolMessageHeader & {
  readonly version: number;
  readonly ownerId: Id;
  readonly messages: ReadonlyArray<EncryptedDbChangeMessage>;
  readonly ranges: ReadonlyArray<Range>;
};

/** Reads a whole message of any type. Throws on malformed input. */
export const decodeProtocolMessage = (bytes: Uint8Array): ProtocolMessage => {
  const buffer = createBuffer(bytes);
  const version = decodeVarint(buffer);
  const ownerId = decodeId(buffer);
  const messageType = decodeMessageType(buffer);
  const header: ProtocolMessageHeader =
    messageType === MessageType.Request
      ? { messageType, ...decodeRequestHeader(buffer) }
      : messageType === MessageType.Response
        ? { messageType, errorCode: decodeErrorCode(buffer) }
        : { messageType };
  const messages = decodeChanges(buffer);
  const ranges = decodeRanges(buffer);
  return { ...header, version, ownerId, messages, ranges };
};
