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
  type Range,
  fingerprintSize,
} from "./ProtocolTypes";
import { decodeRangeUpperBounds, decodeTimestampsBlock } from "./TimestampsBlock";

// The readers throw on malformed input; whoever handles a received message
// turns the exception into a "ProtocolInvalidDataError".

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

/** The ranges of a message; none when no bytes are left or the count is 0. */
export const decodeRanges = (buffer: ByteBuffer): Range[] => {
  if (buffer.getLength() === 0) return [];
  const upperBounds = decodeRangeUpperBounds(buffer);
  const types = upperBounds.map(() => {
    const type = decodeVarint(buffer);
    if (!isOneOf(RangeType, type)) throw new Error(`Invalid RangeType: ${type}`);
    return type;
  });
  return upperBounds.map((upperBound, i): Range => {
    switch (types[i]!) {
      case RangeType.Skip:
        return { type: RangeType.Skip, upperBound };
      case RangeType.Fingerprint:
        return { type: RangeType.Fingerprint, upperBound, fingerprint: buffer.shiftN(fingerprintSize) as Fingerprint };
      case RangeType.Timestamps:
        return { type: RangeType.Timestamps, upperBound, timestamps: decodeTimestampsBlock(buffer) };
    }
  });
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
