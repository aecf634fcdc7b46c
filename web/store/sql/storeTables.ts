/**
 * The store's own tables in darvo1.db. Owner ids, row ids and timestamps are
 * kept as raw bytes here; application tables hold ids as text.
 */
import { sqlStatement, type SqlQuery } from "./sql";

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

export const rejectedOwnerTable = "darvo_rejected_owner";

/**
 * Per owner, how many rejected timestamps are remembered, so that the bound
 * is checked without counting them. (Stores made before also hold one
 * stretch of what was rejected past the bound here, in columns no longer
 * read: the stretches table took its place.)
 */
export const createRejectedOwnerTable: ReadonlyArray<SqlQuery> = [
  sqlStatement`
  create table darvo_rejected_owner (
    "ownerId" blob primary key,
    "remembered" integer not null
  ) strict, without rowid;`,
  // Stores that remembered rejections before the count was kept.
  sqlStatement`
  insert into darvo_rejected_owner ("ownerId", "remembered")
  select "ownerId", count(*) from darvo_rejected_timestamp group by "ownerId";`,
  // Kept by the database, so that every writer of the table keeps it right.
  sqlStatement`
  create trigger if not exists darvo_rejected_timestamp_insert after insert on darvo_rejected_timestamp begin
    insert into darvo_rejected_owner ("ownerId", "remembered") values (new."ownerId", 1)
    on conflict ("ownerId") do update set "remembered" = "remembered" + 1;
  end;`,
  sqlStatement`
  create trigger if not exists darvo_rejected_timestamp_delete after delete on darvo_rejected_timestamp begin
    update darvo_rejected_owner set "remembered" = "remembered" - 1 where "ownerId" = old."ownerId";
  end;`,
];

/**
 * What was rejected past the bound, where timestamps are not kept one by
 * one: stretches from the first to the last timestamp rejected in them,
 * each with a try count and next try of its own. A stretch never reaches
 * across a stored change, so stretches do not overlap, and the one that
 * may hold a timestamp is the last to begin at or before it. While a try is
 * under way `sweptTo` holds the greatest timestamp fetched again in it.
 */
export const createRejectedStretchTable: ReadonlyArray<SqlQuery> = [
  sqlStatement`
  create table if not exists darvo_rejected_stretch (
    "ownerId" blob not null,
    "first" blob not null,
    "last" blob not null,
    "attempts" integer not null,
    "retryAt" integer not null,
    "sweptTo" blob,
    primary key ("ownerId", "first")
  ) strict, without rowid;`,
  sqlStatement`
  create index if not exists darvo_rejected_stretch_retryAt on darvo_rejected_stretch ("ownerId", "retryAt");`,
  sqlStatement`
  create index if not exists darvo_rejected_stretch_swept on darvo_rejected_stretch ("ownerId") where "sweptTo" is not null;`,
];
