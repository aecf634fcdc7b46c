/**
 * Per owner, every timestamp the database holds a change for, kept as an
 * indexed skiplist in `darvo_timestamp` so that reconciliation can ask for
 * counts, fingerprints of position ranges and timestamps at positions
 * without reading the whole set. Reads report SQL failures through
 * `onStorageError` and yield null; insertion returns its failure.
 */
import { ok, type Result } from "../types/result";
import type { SqlQuery } from "../sql/sql";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import {
  InfiniteUpperBound,
  RangeType,
  type Fingerprint,
  type FingerprintRange,
  type RangeUpperBound,
} from "./timestampRanges";
import { timestampFromBytes, timestampToBytes, type TimestampBytes } from "./timestamp";
import {
  emptyFingerprint,
  fingerprintFromHalves,
  fingerprintToHalves,
  timestampFingerprint,
  xorFingerprints,
} from "./timestampFingerprint";
import * as Statements from "./timestampIndexSql";

export type TimestampInsertStrategy = "append" | "prepend" | "insert";

const skiplistMaxLevel = 10;

/** Level 1, and one more with probability 0.25 each time, up to the maximum. */
export const randomSkiplistLevel = (random: { readonly next: () => number }): number => {
  let level = 1;
  while (level < skiplistMaxLevel && random.next() <= 0.25) level++;
  return level;
};

interface TimestampIndexDeps {
  readonly sqlite: SqlDatabase;
  readonly random: { readonly next: () => number };
  readonly onStorageError: (error: SqliteError) => void;
}

/**
 * The questions range reconciliation asks of a set of timestamps. Reads
 * yield null after reporting a storage failure. Other storages (the test
 * relay's in-memory one) answer the same questions.
 */
export interface TimestampRangeReader {
  readonly getSize: (owner: Uint8Array) => number | null;
  /** The fingerprint of the positions [begin, end). */
  readonly fingerprint: (owner: Uint8Array, begin: number, end: number) => Fingerprint | null;
  /**
   * For ascending positions c1 … ck, the k ranges [c(i−1), c(i)) with c0 = 0:
   * each with its fingerprint and the first timestamp after it as upper
   * bound, the last one with `lastUpperBound`.
   */
  readonly fingerprintRanges: (
    owner: Uint8Array,
    positions: ReadonlyArray<number>,
    lastUpperBound?: RangeUpperBound,
  ) => ReadonlyArray<FingerprintRange> | null;
  /** The number of stored timestamps below `upperBound`, or `end`. */
  readonly findLowerBound: (
    owner: Uint8Array,
    begin: number,
    end: number,
    upperBound: RangeUpperBound,
  ) => number | null;
  /** Calls back with each timestamp of [begin, end) and its position while it returns true. */
  readonly iterate: (
    owner: Uint8Array,
    begin: number,
    end: number,
    callback: (timestamp: TimestampBytes, position: number) => boolean,
  ) => void;
}

export interface TimestampIndex extends TimestampRangeReader {
  /** Adds a timestamp; one already stored changes nothing. */
  readonly insertTimestamp: (
    owner: Uint8Array,
    timestamp: TimestampBytes,
    strategy: TimestampInsertStrategy,
  ) => Result<void, SqliteError>;
}

const assertRange = (begin: number, end: number): void => {
  if (begin > end) throw new Error("invalid begin or end");
};

export const createTimestampIndex = ({ sqlite, random, onStorageError }: TimestampIndexDeps): TimestampIndex => {
  /** Runs a read; a failure is reported and becomes null. */
  const read = (query: SqlQuery) => {
    const result = sqlite.exec(query);
    if (result.ok) return result.value.rows;
    onStorageError(result.error);
    return null;
  };

  const countThrough = (owner: Uint8Array, through: Uint8Array | null): number | null => {
    const rows = read(Statements.countThrough(owner, through));
    return rows ? (rows[0]?.["total"] as number) : null;
  };

  const prefixFingerprints = (owner: Uint8Array, positions: ReadonlyArray<number>) => {
    const rows = read(Statements.prefixFingerprints(owner, positions));
    if (!rows) return null;
    if (rows.length !== positions.length) throw new Error("position beyond the stored timestamps");
    return rows.map((row) => ({
      fingerprint: fingerprintFromHalves({ h1: row["h1"] as number, h2: row["h2"] as number }),
      next: row["next"] as TimestampBytes | null,
    }));
  };

  const fingerprintRanges: TimestampIndex["fingerprintRanges"] = (
    owner,
    positions,
    lastUpperBound = InfiniteUpperBound,
  ) => {
    const prefixes = prefixFingerprints(owner, positions);
    if (!prefixes) return null;
    return prefixes.map((prefix, index): FingerprintRange => {
      const previous = index > 0 ? prefixes[index - 1]!.fingerprint : emptyFingerprint();
      const isLast = index === prefixes.length - 1;
      const upperBound: RangeUpperBound = isLast
        ? lastUpperBound
        : prefix.next
          ? timestampFromBytes(prefix.next)
          : InfiniteUpperBound;
      return { type: RangeType.Fingerprint, upperBound, fingerprint: xorFingerprints(previous, prefix.fingerprint) };
    });
  };

  return {
    insertTimestamp: (owner, timestamp, strategy) => {
      const level = randomSkiplistLevel(random);
      const own = fingerprintToHalves(timestampFingerprint(timestamp));
      const run = (query: SqlQuery) => sqlite.exec(query);

      if (strategy === "append" && level > 1) {
        const appended = run(Statements.appendNodeAfterWalk(owner, timestamp, level, own));
        return appended.ok ? ok() : appended;
      }
      const complete = strategy !== "insert" || level === 1;
      const inserted = run(Statements.insertNode(owner, timestamp, level, complete ? { ...own, c: 1 } : null));
      if (!inserted.ok) return inserted;
      // A timestamp already stored changes nothing.
      if (inserted.value.changes === 0 || strategy === "append") return ok();
      const repaired = run(
        complete
          ? Statements.addToFollowingSpans(owner, timestamp, level, own)
          : Statements.splitSpansAroundNode(owner, timestamp, level, own),
      );
      return repaired.ok ? ok() : repaired;
    },

    getSize: (owner) => countThrough(owner, null),

    fingerprint: (owner, begin, end) => {
      assertRange(begin, end);
      if (begin === end) return emptyFingerprint();
      const ranges = fingerprintRanges(owner, begin === 0 ? [end] : [begin, end]);
      return ranges ? ranges[ranges.length - 1]!.fingerprint : null;
    },

    fingerprintRanges,

    findLowerBound: (owner, begin, end, upperBound) => {
      assertRange(begin, end);
      if (end === 0 || begin === end || upperBound === InfiniteUpperBound) return end;
      const rows = read(Statements.firstAtOrAbove(owner, timestampToBytes(upperBound)));
      if (!rows) return null;
      const atOrAbove = rows[0]?.["t"] as Uint8Array | undefined;
      if (!atOrAbove) return end;
      const count = countThrough(owner, atOrAbove);
      return count === null ? null : count - 1;
    },

    iterate: (owner, begin, end, callback) => {
      assertRange(begin, end);
      if (begin === end) return;
      const first = read(Statements.timestampAtPosition(owner, begin));
      const firstTimestamp = first?.[0]?.["t"] as TimestampBytes | undefined;
      if (!firstTimestamp) return;
      if (!callback(firstTimestamp, begin) || end - begin === 1) return;
      const rest = read(Statements.timestampsAfter(owner, firstTimestamp, end - begin - 1));
      if (!rest) return;
      for (let index = 0; index < rest.length; index++) {
        if (!callback(rest[index]!["t"] as TimestampBytes, begin + 1 + index)) return;
      }
    },
  };
};
