import type { Timestamp } from "../timestamps/Timestamp";

export const protocolVersion = 1;

export const MessageType = { Request: 0, Response: 1, Broadcast: 2 } as const;
export type MessageType = (typeof MessageType)[keyof typeof MessageType];

export const SubscriptionFlag = { None: 0, Subscribe: 1, Unsubscribe: 2 } as const;
export type SubscriptionFlag = (typeof SubscriptionFlag)[keyof typeof SubscriptionFlag];

export const ProtocolErrorCode = { NoError: 0, WriteKeyError: 1, WriteError: 2, QuotaError: 3, SyncError: 4 } as const;
export type ProtocolErrorCode = (typeof ProtocolErrorCode)[keyof typeof ProtocolErrorCode];

export const RangeType = { Skip: 0, Fingerprint: 1, Timestamps: 2 } as const;
export type RangeType = (typeof RangeType)[keyof typeof RangeType];

/** The bound above every timestamp; the last range of a message always has it. */
export const InfiniteUpperBound: unique symbol = Symbol("InfiniteUpperBound");
export type InfiniteUpperBound = typeof InfiniteUpperBound;

export type RangeUpperBound = Timestamp | InfiniteUpperBound;

export const fingerprintSize = 12;

declare const fingerprintBrand: unique symbol;
/** 12 bytes: the XOR of the first 12 bytes of SHA-256 of each timestamp's bytes. */
export type Fingerprint = Uint8Array & { readonly [fingerprintBrand]: true };

export interface SkipRange {
  readonly type: typeof RangeType.Skip;
  readonly upperBound: RangeUpperBound;
}

export interface FingerprintRange {
  readonly type: typeof RangeType.Fingerprint;
  readonly upperBound: RangeUpperBound;
  readonly fingerprint: Fingerprint;
}

export interface TimestampsRange {
  readonly type: typeof RangeType.Timestamps;
  readonly upperBound: RangeUpperBound;
  readonly timestamps: ReadonlyArray<Timestamp>;
}

export type Range = SkipRange | FingerprintRange | TimestampsRange;

/** One change as it travels in a message: its timestamp and its encrypted bytes. */
export interface EncryptedDbChangeMessage {
  readonly timestamp: Timestamp;
  readonly change: Uint8Array;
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
export const invalidDataPrefixLength = 64;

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
