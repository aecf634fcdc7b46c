/**
 * Creates the store's own tables for a new store and keeps the application
 * tables in line with the page's schema at every start. Upkeep only adds:
 * a column or table the schema no longer names keeps its data.
 */
import type { DbSchema } from "../types/DbSchema";
import { systemColumns } from "../types/DbChange";
import { ok, type Result } from "../types/Result";
import { sqlStatement, type SqlQuery } from "../sql/Sql";
import type { SqlDatabase } from "../sql/SqlDatabase";
import type { SqliteError } from "../sql/SqliteError";
import {
  createConfigTable,
  createHistoryTable,
  createQuarantineTableStatement,
  createRejectedOwnerTable,
  createRejectedStretchTable,
  createRejectedTimestampIndexStatement,
  createRejectedTimestampTableStatement,
  rejectedOwnerTable,
  createTimestampTable,
  createUsageTable,
  createVersionTable,
} from "../sql/StoreTables";
import { timestampToBytes, type Timestamp } from "../timestamps/Timestamp";

const { identifier, raw } = sqlStatement;

/** What the config row keeps of the app owner. */
interface StoreTablesOwner {
  readonly id: string;
  readonly encryptionKey: Uint8Array;
  readonly writeKey: Uint8Array;
  readonly mnemonic?: string | null;
}

type DbSchemaIndex = DbSchema["indexes"][number];

/** Runs statements in order and stops at the first failure. */
const runAll = (sqlite: SqlDatabase, queries: ReadonlyArray<SqlQuery>): Result<void, SqliteError> => {
  for (const query of queries) {
    const result = sqlite.exec(query);
    if (!result.ok) return result;
  }
  return ok();
};

export const createStoreTables = (
  sqlite: SqlDatabase,
  owner: StoreTablesOwner,
  clock: Timestamp,
): Result<void, SqliteError> =>
  runAll(sqlite, [
    createVersionTable,
    sqlStatement`insert into darvo_version ("protocolVersion") values (1);`,
    createConfigTable,
    sqlStatement`
      insert into darvo_config
        ("clock", "appOwnerId", "appOwnerEncryptionKey", "appOwnerWriteKey", "appOwnerMnemonic")
      values (${timestampToBytes(clock)}, ${owner.id}, ${owner.encryptionKey}, ${owner.writeKey},
        ${owner.mnemonic ?? null});`,
    ...createHistoryTable,
    ...createTimestampTable,
    createUsageTable,
  ]);

/**
 * The tables that hold received changes aside: cells the schema does not know
 * yet and changes that can never be applied. Runs at every start, so stores
 * made before they existed get them too.
 */
export const createQuarantineTable = (sqlite: SqlDatabase): Result<void, SqliteError> => {
  const created = runAll(sqlite, [
    createQuarantineTableStatement,
    createRejectedTimestampTableStatement,
    createRejectedTimestampIndexStatement,
    ...createRejectedStretchTable,
  ]);
  if (!created.ok) return created;
  const owners = sqlite.exec(sqlStatement`
    select 1 from sqlite_master where type = 'table' and name = ${rejectedOwnerTable};`);
  if (!owners.ok) return owners;
  return owners.value.rows.length > 0 ? ok() : runAll(sqlite, createRejectedOwnerTable);
};

/**
 * The file's tables with their columns (the store's own included) and its
 * indexes other than the engine's and the store's.
 */
export const readDbSchema = (sqlite: SqlDatabase): Result<DbSchema, SqliteError> => {
  const columns = sqlite.exec(sqlStatement`
    select m.name as "tableName", c.name as "columnName"
    from sqlite_master m join pragma_table_info(m.name) c
    where m.type = 'table'
    order by m.rowid, c.cid;`);
  if (!columns.ok) return columns;
  const indexes = sqlite.exec(sqlStatement`
    select name, sql from sqlite_master
    where type = 'index' and name not like 'sqlite_%' and name not like 'darvo_%'
    order by rowid;`);
  if (!indexes.ok) return indexes;

  const tables: Record<string, Set<string>> = {};
  for (const row of columns.value.rows) {
    const table = row["tableName"] as string;
    (tables[table] ??= new Set()).add(row["columnName"] as string);
  }
  return ok({
    tables,
    indexes: indexes.value.rows.map((row) => ({
      name: row["name"] as string,
      // The engine keeps the leading words in capitals; schemas write them in lower case.
      sql: String(row["sql"]).replace("CREATE INDEX", "create index").replace("CREATE UNIQUE INDEX", "create unique index"),
    })),
  });
};

/** The creating statement of one application table. */
const createAppTable = (table: string, columns: Iterable<string>): SqlQuery => {
  const ownColumns = [...columns].filter((column) => column !== "id" && !isSystemColumn(column));
  const columnList = [
    `${identifier("id").sql} text`,
    ...[...systemColumns, ...ownColumns].map((column) => `${identifier(column).sql} any`),
  ].join(", ");
  return sqlStatement`create table ${identifier(table)} (${raw(columnList)}, primary key ("ownerId", "id")) without rowid, strict;`;
};

const isSystemColumn = (column: string): boolean => (systemColumns as ReadonlyArray<string>).includes(column);

const sameIndex = (a: DbSchemaIndex, b: DbSchemaIndex) => a.name === b.name && a.sql === b.sql;

/** Adds missing tables, columns and indexes and drops indexes the schema no longer has. */
export const applyDbSchema = (
  sqlite: SqlDatabase,
  schema: DbSchema,
  current?: DbSchema,
): Result<void, SqliteError> => {
  let file = current;
  if (!file) {
    const read = readDbSchema(sqlite);
    if (!read.ok) return read;
    file = read.value;
  }
  const statements: SqlQuery[] = [];
  for (const [table, columns] of Object.entries(schema.tables)) {
    const existing = file.tables[table];
    if (!existing) {
      statements.push(createAppTable(table, columns));
      continue;
    }
    for (const column of columns) {
      if (!existing.has(column)) {
        statements.push(sqlStatement`alter table ${identifier(table)} add column ${identifier(column)} any;`);
      }
    }
  }
  for (const index of file.indexes) {
    if (!schema.indexes.some((wanted) => sameIndex(wanted, index))) {
      statements.push(sqlStatement`drop index ${identifier(index.name)};`);
    }
  }
  for (const index of schema.indexes) {
    if (!file.indexes.some((present) => sameIndex(present, index))) {
      // The application's own compiled index statement, never outside input.
      statements.push(sqlStatement`${raw(index.sql)};`);
    }
  }
  return runAll(sqlite, statements);
};

/** Drops every table of the file, the store's own included; indexes go with them. */
export const dropAllTables = (sqlite: SqlDatabase): Result<void, SqliteError> => {
  const schema = readDbSchema(sqlite);
  if (!schema.ok) return schema;
  return runAll(
    sqlite,
    Object.keys(schema.value.tables).map((table) => sqlStatement`drop table ${identifier(table)};`),
  );
};
