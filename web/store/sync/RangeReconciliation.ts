/**
 * Range-based set reconciliation over an owner's sorted change timestamps.
 * Both the worker and a relay run it, each over its own storage and with
 * its own message builder; nothing here knows which side it is on.
 */
import { err, ok, type Result } from "../types/Result";
import {
  compareBytes,
  timestampFromBytes,
  timestampToBytes,
  type Timestamp,
  type TimestampBytes,
} from "../timestamps/Timestamp";
import { emptyFingerprint, timestampFingerprint, xorFingerprints } from "../timestamps/TimestampFingerprint";
import type { TimestampIndex } from "../timestamps/TimestampIndex";
import { messageReserves, type ProtocolMessageBuilder } from "./ProtocolMessageBuilder";
import {
  InfiniteUpperBound,
  ProtocolErrorCode,
  RangeType,
  type Range,
  type RangeUpperBound,
} from "./ProtocolTypes";
import { createTimestampsBlock } from "./TimestampsBlock";

/**
 * What reconciliation reads of one side's changes: the timestamp index's
 * reads, which yield null when the storage failed (it has reported why),
 * and the encrypted change stored under a timestamp.
 */
export type ReconciliationStorage = Pick<
  TimestampIndex,
  "getSize" | "fingerprint" | "fingerprintRanges" | "findLowerBound" | "iterate"
> & {
  readonly readDbChange: (owner: Uint8Array, timestamp: TimestampBytes) => Uint8Array | null;
  /**
   * A change the other side holds that this side has already received but
   * cannot store yet; it counts as present, so it is not asked for again
   * until it can be stored.
   */
  readonly isDeferred?: (owner: Uint8Array, timestamp: Timestamp) => boolean;
  /**
   * Whether any change is held back as `isDeferred` says. A list of local
   * timestamps makes the other side send every change missing from it, so
   * while something is held back short stretches are described by their
   * fingerprint instead, and the other side lists its own for this side to
   * pick from.
   */
  readonly holdsBack?: (owner: Uint8Array) => boolean;
};

const bucketCount = 16;
/** A stretch shorter than this (16 buckets of at least 2) is listed, not split. */
const minSplitSize = 2 * bucketCount;

/** The 16 cumulative bucket ends of `count` timestamps; null below 32. */
export const bucketBoundaries = (count: number): ReadonlyArray<number> | null => {
  if (count < minSplitSize) return null;
  const size = Math.floor(count / bucketCount);
  const larger = count % bucketCount;
  const boundaries: number[] = [];
  let end = 0;
  for (let bucket = 0; bucket < bucketCount; bucket++) {
    end += size + (bucket < larger ? 1 : 0);
    boundaries.push(end);
  }
  return boundaries;
};

/** The timestamps at positions [begin, end), or null when the storage failed to give all of them. */
const readTimestamps = (
  storage: ReconciliationStorage,
  owner: Uint8Array,
  begin: number,
  end: number,
): Timestamp[] | null => {
  const timestamps: Timestamp[] = [];
  storage.iterate(owner, begin, end, (timestamp) => {
    timestamps.push(timestampFromBytes(timestamp));
    return true;
  });
  return timestamps.length === end - begin ? timestamps : null;
};

/**
 * Describes the local positions [lower, upper) ending at `upperBound`:
 * sixteen fingerprints, or the list itself when it is short. Returns false
 * and adds nothing when the storage failed.
 */
export const writeSubRanges = (
  storage: ReconciliationStorage,
  builder: ProtocolMessageBuilder,
  owner: Uint8Array,
  lower: number,
  upper: number,
  upperBound: RangeUpperBound,
): boolean => {
  const boundaries = bucketBoundaries(upper - lower);
  if (!boundaries && storage.holdsBack?.(owner)) {
    const fingerprint = storage.fingerprint(owner, lower, upper);
    if (!fingerprint) return false;
    builder.addRange({ type: RangeType.Fingerprint, upperBound, fingerprint });
    return true;
  }
  if (!boundaries) {
    const timestamps = readTimestamps(storage, owner, lower, upper);
    if (!timestamps) return false;
    builder.addRange({ type: RangeType.Timestamps, upperBound, timestamps });
    return true;
  }
  const positions = lower === 0 ? boundaries : [lower, ...boundaries.map((end) => end + lower)];
  const ranges = storage.fingerprintRanges(owner, positions, upperBound);
  if (!ranges) return false;
  for (const range of lower === 0 ? ranges : ranges.slice(1)) builder.addRange(range);
  return true;
};

// The builder only checks a split against the ranges' own limit; a message
// already full of changes must not be pushed past its total by one.
const splitProbe = new Uint8Array(messageReserves.splitRange);
const anyTimestamp: Timestamp = timestampFromBytes(new Uint8Array(16));
const canSplit = (builder: ProtocolMessageBuilder): boolean =>
  builder.canSplitRange() && builder.canAddMessage({ timestamp: anyTimestamp, change: splitProbe });

/**
 * Whether this side holds exactly the other side's list for the local
 * positions [begin, end): as many timestamps, strictly ascending, with the
 * same fingerprint. A long sync answers a full list of what it was just
 * sent after every message; its fingerprint settles that without reading
 * every local timestamp back. Null when the storage failed.
 */
const holdsListed = (
  storage: ReconciliationStorage,
  owner: Uint8Array,
  begin: number,
  end: number,
  listed: ReadonlyArray<Timestamp>,
): boolean | null => {
  if (listed.length !== end - begin) return false;
  let theirs = emptyFingerprint();
  let previous: TimestampBytes | null = null;
  for (const timestamp of listed) {
    const bytes = timestampToBytes(timestamp);
    // Repeated timestamps would cancel out of the fingerprint.
    if (previous && compareBytes(previous, bytes) >= 0) return false;
    previous = bytes;
    theirs = xorFingerprints(theirs, timestampFingerprint(bytes));
  }
  const local = storage.fingerprint(owner, begin, end);
  if (!local) return null;
  return compareBytes(local, theirs) === 0;
};

const timestampKey = (timestamp: Timestamp): string =>
  `${timestamp.millis}.${timestamp.counter}.${timestamp.nodeId}`;

type ReconcileRangesError = typeof ProtocolErrorCode.SyncError;

/** What answering the other side's ranges found. */
interface RangesAnswered {
  /** The answer holds anything. */
  readonly answered: boolean;
  /**
   * The ranges showed that the other side holds every local timestamp:
   * each stretch was equal, skipped, or listed all the local ones, whatever
   * else the other side holds that this one does not.
   */
  readonly holdsLocal: boolean;
}

/**
 * Answers the other side's ranges into `builder`: equal stretches become
 * skips, differing ones are split, listed ones are compared timestamp by
 * timestamp and the changes the other side lacks are added. Returns whether
 * the answer holds anything.
 */
export const reconcileRanges = (
  storage: ReconciliationStorage,
  ranges: ReadonlyArray<Range>,
  builder: ProtocolMessageBuilder,
  owner: Uint8Array,
): Result<boolean, ReconcileRangesError> => {
  const answered = answerRanges(storage, ranges, builder, owner);
  return answered.ok ? ok(answered.value.answered) : answered;
};

/**
 * Like `reconcileRanges`, and tells whether the other side holds everything
 * local. With `unreadableRest`, what the other side said after `ranges` up
 * to the infinite bound could not be read: that stretch is answered as one
 * that differs, never as agreement.
 */
export const answerRanges = (
  storage: ReconciliationStorage,
  ranges: ReadonlyArray<Range>,
  builder: ProtocolMessageBuilder,
  owner: Uint8Array,
  unreadableRest = false,
): Result<RangesAnswered, ReconcileRangesError> => {
  const syncError = err(ProtocolErrorCode.SyncError);
  const initialSize = builder.getSize();
  const size = storage.getSize(owner);
  if (size === null) return syncError;
  let holdsLocal = true;

  let lower = 0;
  let previousUpperBound: RangeUpperBound | null = null;
  let pendingSkip = false;
  let wroteOtherThanSkip = false;

  const writeSkip = (upperBound: RangeUpperBound) => {
    if (wroteOtherThanSkip && upperBound === InfiniteUpperBound) {
      builder.addRange({ type: RangeType.Skip, upperBound: InfiniteUpperBound });
    } else pendingSkip = true;
  };

  const flush = () => {
    wroteOtherThanSkip = true;
    if (pendingSkip && previousUpperBound !== null) {
      pendingSkip = false;
      builder.addRange({ type: RangeType.Skip, upperBound: previousUpperBound });
    }
  };

  /**
   * Ends the answer with one fingerprint of the local positions [from, size).
   * The other side reads a last range as starting at the bound of the range
   * written before it, which after `flush` is exactly position `from`.
   */
  const finish = (from: number): Result<RangesAnswered, ReconcileRangesError> => {
    const rest = storage.fingerprint(owner, from, size);
    if (!rest) return syncError;
    builder.addRange({ type: RangeType.Fingerprint, upperBound: InfiniteUpperBound, fingerprint: rest });
    return ok({ answered: true, holdsLocal: false });
  };

  for (const range of ranges) {
    const upperBound = range.upperBound;
    const begin = lower;
    const found = storage.findLowerBound(owner, lower, size, upperBound);
    if (found === null) return syncError;
    // A bound below the one before covers nothing.
    const end = Math.max(begin, found);

    switch (range.type) {
      case RangeType.Skip:
        writeSkip(upperBound);
        break;

      case RangeType.Fingerprint: {
        const local = storage.fingerprint(owner, begin, end);
        if (!local) return syncError;
        if (compareBytes(local, range.fingerprint) === 0) writeSkip(upperBound);
        else if (canSplit(builder)) {
          holdsLocal = false;
          flush();
          if (!writeSubRanges(storage, builder, owner, begin, end, upperBound)) return syncError;
        } else {
          flush();
          return finish(begin);
        }
        break;
      }

      case RangeType.Timestamps: {
        if (range.timestamps.length >= minSplitSize) {
          const same = holdsListed(storage, owner, begin, end, range.timestamps);
          if (same === null) return syncError;
          if (same) {
            writeSkip(upperBound);
            break;
          }
        }
        const theirs = new Map(range.timestamps.map((timestamp) => [timestampKey(timestamp), timestamp]));
        const listed = createTimestampsBlock();
        let visited = 0;
        let stop: { readonly timestamp: TimestampBytes; readonly position: number } | null = null;
        let failed = false;

        storage.iterate(owner, begin, end, (timestampBytes, position) => {
          visited++;
          const timestamp = timestampFromBytes(timestampBytes);
          let change: Uint8Array | null = null;
          if (!theirs.delete(timestampKey(timestamp))) {
            holdsLocal = false;
            change = storage.readDbChange(owner, timestampBytes);
            if (!change) {
              failed = true;
              return false;
            }
          }
          if (!builder.canAddTimestampsRangeAndMessage(listed, change)) {
            stop = { timestamp: timestampBytes, position };
            return false;
          }
          listed.add(timestamp);
          if (change) builder.addMessage({ timestamp, change });
          return true;
        });

        if (failed) return syncError;
        const stopped = stop as { readonly timestamp: TimestampBytes; readonly position: number } | null;
        if (stopped) {
          flush();
          builder.addRange({
            type: RangeType.Timestamps,
            upperBound: timestampFromBytes(stopped.timestamp),
            timestamps: listed,
          });
          return finish(stopped.position);
        }
        if (visited !== end - begin) return syncError;
        const lacking = [...theirs.values()].some((timestamp) => !storage.isDeferred?.(owner, timestamp));
        if (lacking) {
          flush();
          builder.addRange({ type: RangeType.Timestamps, upperBound, timestamps: listed });
        } else writeSkip(upperBound);
        break;
      }
    }

    lower = end;
    previousUpperBound = upperBound;
  }

  if (unreadableRest) {
    holdsLocal = false;
    flush();
    if (!canSplit(builder)) return finish(lower);
    if (!writeSubRanges(storage, builder, owner, lower, size, InfiniteUpperBound)) return syncError;
  }

  // Ranges that end short of the last local timestamp leave the rest unseen.
  return ok({ answered: builder.getSize() > initialSize, holdsLocal: holdsLocal && lower === size });
};
