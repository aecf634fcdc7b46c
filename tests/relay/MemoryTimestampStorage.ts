/**
 * The relay's storage: per owner a sorted array of timestamps with their
 * encrypted changes and prefix XOR fingerprints. Deliberately unlike the
 * client's SQL skiplist, so that a reconciliation that ends with equal sets
 * on both sides checks the one against the other.
 */
import type { ReconciliationStorage } from "../../web/store/sync/rangeReconciliation";
import {
  InfiniteUpperBound,
  RangeType,
  type Fingerprint,
  type FingerprintRange,
  type RangeUpperBound,
} from "../../web/store/sync/protocolTypes";
import {
  compareBytes,
  timestampFromBytes,
  timestampToBytes,
  type TimestampBytes,
} from "../../web/store/timestamps/timestamp";
import { emptyFingerprint, timestampFingerprint, xorFingerprints } from "../../web/store/timestamps/timestampFingerprint";

export interface StoredChange {
  readonly timestamp: TimestampBytes;
  readonly change: Uint8Array;
}

interface OwnerEntries {
  readonly entries: StoredChange[];
  /** prefix[i] is the XOR of the first i fingerprints; valid up to `validPrefix`. */
  readonly prefix: Fingerprint[];
  validPrefix: number;
}

export interface MemoryTimestampStorage extends ReconciliationStorage {
  /** Stores the changes whose timestamps are new; returns those. */
  readonly insert: (owner: Uint8Array, changes: ReadonlyArray<StoredChange>) => StoredChange[];
  readonly timestamps: (owner: Uint8Array) => TimestampBytes[];
  readonly ownerCount: () => number;
}

const ownerKey = (owner: Uint8Array): string => Buffer.from(owner).toString("hex");

/** The number of entries whose timestamp is below `bound`. */
const countBelow = (entries: ReadonlyArray<StoredChange>, bound: Uint8Array): number => {
  let low = 0;
  let high = entries.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (compareBytes(entries[middle]!.timestamp, bound) < 0) low = middle + 1;
    else high = middle;
  }
  return low;
};

export const createMemoryTimestampStorage = (): MemoryTimestampStorage => {
  const owners = new Map<string, OwnerEntries>();

  /** Reading an unknown owner sees an empty set and does not create it. */
  const entriesOf = (owner: Uint8Array, create = false): OwnerEntries => {
    const key = ownerKey(owner);
    const found = owners.get(key);
    if (found) return found;
    const empty: OwnerEntries = { entries: [], prefix: [emptyFingerprint()], validPrefix: 0 };
    if (create) owners.set(key, empty);
    return empty;
  };

  const prefixAt = (owner: Uint8Array, position: number): Fingerprint => {
    const state = entriesOf(owner);
    for (let i = state.validPrefix; i < position; i++) {
      state.prefix[i + 1] = xorFingerprints(state.prefix[i]!, timestampFingerprint(state.entries[i]!.timestamp));
    }
    state.validPrefix = Math.max(state.validPrefix, position);
    return state.prefix[position]!;
  };

  const checkRange = (owner: Uint8Array, begin: number, end: number) => {
    if (begin > end) throw new Error("invalid begin or end");
    if (end > entriesOf(owner).entries.length) throw new Error("position beyond the stored timestamps");
  };

  return {
    insert: (owner, changes) => {
      const state = entriesOf(owner, true);
      const { entries } = state;
      const added: StoredChange[] = [];
      let lowestChanged = entries.length;
      for (const change of changes) {
        const last = entries[entries.length - 1];
        // Appending is the usual case and needs no search.
        const position =
          !last || compareBytes(last.timestamp, change.timestamp) < 0
            ? entries.length
            : countBelow(entries, change.timestamp);
        if (position < entries.length && compareBytes(entries[position]!.timestamp, change.timestamp) === 0) continue;
        entries.splice(position, 0, change);
        added.push(change);
        lowestChanged = Math.min(lowestChanged, position);
      }
      state.validPrefix = Math.min(state.validPrefix, lowestChanged);
      state.prefix.length = state.validPrefix + 1;
      return added;
    },

    timestamps: (owner) => entriesOf(owner).entries.map((entry) => entry.timestamp),
    ownerCount: () => owners.size,

    getSize: (owner) => entriesOf(owner).entries.length,

    fingerprint: (owner, begin, end) => {
      checkRange(owner, begin, end);
      return xorFingerprints(prefixAt(owner, begin), prefixAt(owner, end));
    },

    fingerprintRanges: (owner, positions, lastUpperBound = InfiniteUpperBound) => {
      const { entries } = entriesOf(owner);
      return positions.map((position, i): FingerprintRange => {
        const previous = i === 0 ? 0 : positions[i - 1]!;
        checkRange(owner, previous, position);
        const next = entries[position];
        const upperBound: RangeUpperBound =
          i === positions.length - 1 ? lastUpperBound : next ? timestampFromBytes(next.timestamp) : InfiniteUpperBound;
        return {
          type: RangeType.Fingerprint,
          upperBound,
          fingerprint: xorFingerprints(prefixAt(owner, previous), prefixAt(owner, position)),
        };
      });
    },

    findLowerBound: (owner, begin, end, upperBound) => {
      checkRange(owner, begin, end);
      if (end === 0 || begin === end || upperBound === InfiniteUpperBound) return end;
      return Math.min(end, countBelow(entriesOf(owner).entries, timestampToBytes(upperBound)));
    },

    iterate: (owner, begin, end, callback) => {
      checkRange(owner, begin, end);
      const { entries } = entriesOf(owner);
      for (let position = begin; position < end; position++) {
        if (!callback(entries[position]!.timestamp, position)) return;
      }
    },

    readDbChange: (owner, timestamp) => {
      const { entries } = entriesOf(owner);
      const position = countBelow(entries, timestamp);
      const entry = entries[position];
      return entry && compareBytes(entry.timestamp, timestamp) === 0 ? entry.change : null;
    },
  };
};
