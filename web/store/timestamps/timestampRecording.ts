/**
 * Keeps an owner's timestamp index and usage row in step with a batch of
 * applied changes. The usage row's first and last timestamps pick the
 * cheapest insertion: local changes almost always append.
 */
import { err, ok, type Result } from "../types/result";
import { sqlStatement } from "../sql/sql";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import { compareBytes, type TimestampBytes } from "./timestamp";
import type { TimestampIndex, TimestampInsertStrategy } from "./timestampIndex";

interface TimestampRecorder {
  /** Adds one change's timestamp, after its cells were written. */
  readonly record: (timestamp: TimestampBytes) => Result<void, SqliteError>;
  /** Writes the owner's usage row; called once after the batch. */
  readonly finish: () => Result<void, SqliteError>;
}

export const recordTimestamps = (
  sqlite: SqlDatabase,
  index: TimestampIndex,
  owner: Uint8Array,
  firstOfBatch: TimestampBytes,
): Result<TimestampRecorder, SqliteError> => {
  const usage = sqlite.exec(sqlStatement`
    select "firstTimestamp", "lastTimestamp" from darvo_usage where "ownerId" = ${owner}`);
  if (!usage.ok) return usage;
  const row = usage.value.rows[0];
  if (row && (row["firstTimestamp"] == null || row["lastTimestamp"] == null)) throw new Error("not null");
  let first = (row?.["firstTimestamp"] as Uint8Array | undefined) ?? firstOfBatch;
  let last = (row?.["lastTimestamp"] as Uint8Array | undefined) ?? firstOfBatch;

  return ok({
    record: (timestamp) => {
      let strategy: TimestampInsertStrategy = "insert";
      if (compareBytes(timestamp, last) > 0) {
        strategy = "append";
        last = timestamp;
      } else if (compareBytes(timestamp, first) < 0) {
        strategy = "prepend";
        first = timestamp;
      }
      return index.insertTimestamp(owner, timestamp, strategy);
    },
    finish: () => {
      const written = sqlite.exec(sqlStatement`
        insert into darvo_usage ("ownerId", "storedBytes", "firstTimestamp", "lastTimestamp")
        values (${owner}, 1, ${first}, ${last})
        on conflict ("ownerId") do update set
          "storedBytes" = excluded."storedBytes",
          "firstTimestamp" = excluded."firstTimestamp",
          "lastTimestamp" = excluded."lastTimestamp"`);
      return written.ok ? ok() : err(written.error);
    },
  });
};
