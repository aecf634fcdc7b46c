/**
 * The store's own tables in darvo1.db. Owner ids, row ids and timestamps are
 * kept as raw bytes here; application tables hold ids as text.
 */
import { sqlStatement, type SqlQuery } from "./Sql";

export const createVersionTable = sqlStatement`
  create table darvo_version ("protocolVersion" integer not null) strict;`;

export const createConfigTable = sqlStatement`
  create table darvo_config (
    "clock" blob not null,
    "appOwnerId" text not null,
    "appOwnerEncryptionKey" blob not null,
    "appOwnerWriteKey" blob not null,
    "appOwnerMnemonic" text
  ) strict;`;

export const createHistoryTable: ReadonlyArray<SqlQuery> = [
  sqlStatement`
  create table darvo_history (
    "ownerId" blob not null,
    "table" text not null,
    "id" blob not null,
    "column" text not null,
    "timestamp" blob not null,
    "value" any
  ) strict;`,
  sqlStatement`
  create index darvo_history_ownerId_timestamp on darvo_history ("ownerId", "timestamp");`,
  sqlStatement`
  create unique index darvo_history_ownerId_table_id_column_timestampDesc
  on darvo_history ("ownerId", "table", "id", "column", "timestamp" desc);`,
];

export const createTimestampTable: ReadonlyArray<SqlQuery> = [
  sqlStatement`
  create table darvo_timestamp (
    "ownerId" blob not null,
    "t" blob not null,
    "h1" integer,
    "h2" integer,
    "c" integer,
    "l" integer not null,
    primary key ("ownerId", "t")
  ) strict;`,
  sqlStatement`
  create index darvo_timestamp_index on darvo_timestamp ("ownerId", "l", "t", "h1", "h2", "c");`,
];

export const createUsageTable = sqlStatement`
  create table darvo_usage (
    "ownerId" blob primary key,
    "storedBytes" integer not null,
    "firstTimestamp" blob,
    "lastTimestamp" blob
  ) strict;`;

export const createQuarantineTableStatement = sqlStatement`
  create table if not exists darvo_message_quarantine (
    "ownerId" blob not null,
    "timestamp" blob not null,
    "table" text not null,
    "id" blob not null,
    "column" text not null,
    "value" any,
    primary key ("ownerId", "timestamp", "table", "id", "column")
  ) strict;`;

/**
 * Timestamps of received changes that failed their checks. The changes are
 * not kept and their timestamps stay out of the index, so that a later sync
 * can fetch a genuine change under the same timestamp; `retryAt` (machine
 * milliseconds) keeps reconciliation from asking again before then, and
 * `attempts` makes each wait longer than the last.
 */
export const createRejectedTimestampTableStatement = sqlStatement`
  create table if not exists darvo_rejected_timestamp (
    "ownerId" blob not null,
    "timestamp" blob not null,
    "attempts" integer not null,
    "retryAt" integer not null,
    "error" text not null,
    primary key ("ownerId", "timestamp")
  ) strict, without rowid;`;

export const createRejectedTimestampIndexStatement = sqlStatement`
  create index if not exists darvo_rejected_timestamp_retryAt on darvo_rejected_timestamp ("ownerId", "retryAt");`;

/**
 * The earlier form, which kept rejected changes and their timestamps in the
 * index for good; found only in stores made before, and undone at start.
 */
export const legacyRejectedChangeTable = "darvo_rejected_change";
