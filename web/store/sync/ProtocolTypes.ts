import type { Timestamp } from "../timestamps/Timestamp";

// The timestamp index answers in these ranges too, so they live beside it.
export {
  RangeType,
  InfiniteUpperBound,
  fingerprintSize,
  type RangeUpperBound,
  type Fingerprint,
  type SkipRange,
  type FingerprintRange,
  type TimestampsRange,
  type Range,
} from "../timestamps/TimestampRanges";

export const protocolVersion = 1;

export const MessageType = { Request: 0, Response: 1, Broadcast: 2 } as const;
export type MessageType = (typeof MessageType)[keyof typeof MessageType];

export const SubscriptionFlag = { None: 0, Subscribe: 1, Unsubscribe: 2 } as const;
export type SubscriptionFlag = (typeof SubscriptionFlag)[keyof typeof SubscriptionFlag];

export const ProtocolErrorCode = { NoError: 0, WriteKeyError: 1, WriteError: 2, QuotaError: 3, SyncError: 4 } as const;
export type ProtocolErrorCode = (typeof ProtocolErrorCode)[keyof typeof ProtocolErrorCode];

/** One change as it travels in a message: its timestamp and its encrypted bytes. */
export interface EncryptedDbChangeMessage {
  readonly timestamp: Timestamp;
  readonly change: Uint8Array;
}

/**
 * A change as read from a relay. `invalid` says why its timestamp was out of
 * range; it then stands at the greatest valid timestamp not above it, and
 * the change is refused without being read.
 */
export interface ReceivedChange extends EncryptedDbChangeMessage {
  readonly invalid?: Error;
}

/**
 * Received bytes that could not be read: `data` their first bytes (enough to
 * see the header), `length` their full count, `error` the failure.
 */
export interface ProtocolInvalidDataError {
  readonly type: "ProtocolInvalidDataError";
  readonly data: Uint8Array;
  readonly length: number;
  readonly error: unknown;
}

/** An error record never carries a whole message: a flood of them would hold every byte. */
const invalidDataPrefixLength = 64;

export const protocolInvalidDataError = (data: Uint8Array, error: unknown): ProtocolInvalidDataError => ({
  type: "ProtocolInvalidDataError",
  data: data.slice(0, invalidDataPrefixLength),
  length: data.length,
  error,
});

/** A change encrypted under one timestamp but carried under another. */
export interface ProtocolTimestampMismatchError {
  readonly type: "ProtocolTimestampMismatchError";
  readonly expected: Timestamp;
  readonly timestamp: Timestamp;
}
