/**
 * Ranges of timestamps as reconciliation compares them: skipped, summed up
 * in a fingerprint, or listed. The timestamp index produces them and the
 * sync protocol carries them.
 */
import type { Timestamp } from "./timestamp";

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
