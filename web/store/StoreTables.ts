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
 * Received changes that can never be applied (they fail authentication or
 * their checks), kept so that reconciliation counts them as present and can
 * hand them back as they came.
 */
export const createRejectedChangeTableStatement = sqlStatement`
  create table if not exists darvo_rejected_change (
    "ownerId" blob not null,
    "timestamp" blob not null,
    "change" blob not null,
    "error" text not null,
    primary key ("ownerId", "timestamp")
  ) strict;`;
