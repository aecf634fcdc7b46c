/**
 * Turns changes into rows, one cell per column, each decided by
 * last-writer-wins on the change's timestamp. Every cell change is kept in
 * the history whether it won or not; cells the schema does not know wait in
 * the quarantine; tables whose names begin with "_" stay on this device.
 */
import type { DbChange } from "../types/dbChange";
import type { DbSchema } from "../types/dbSchema";
import { idBytesToId, idToIdBytes, type Id } from "../types/id";
import { ok, type Result } from "../types/result";
import { sqlStatement, type SqlValue } from "../sql/sql";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import { timestampToBytes, timestampToDateIso, type Timestamp, type TimestampBytes } from "./timestamp";
import type { TimestampIndex } from "./timestampIndex";
import { recordTimestamps } from "./timestampRecording";

const { identifier } = sqlStatement;

/** A change with the timestamp it was stamped or received with; its owner is the batch's. */
export interface TimestampedChange {
  readonly timestamp: Timestamp;
  readonly change: Omit<DbChange, "ownerId">;
}

interface Cell {
  readonly column: string;
  readonly value: SqlValue;
}

export interface ApplyChangesDeps {
  readonly sqlite: SqlDatabase;
  readonly timestampIndex: TimestampIndex;
  /** The schema given at start; cells it does not know go to the quarantine. */
  readonly dbSchema: DbSchema;
}

interface LocalOnlyDeps {
  readonly sqlite: SqlDatabase;
  readonly appOwnerId: string;
  readonly time: { readonly nowIso: () => string };
}

export const isLocalOnlyTable = (table: string): boolean => table.startsWith("_");

/** The written values, then the date of the change, then the deleted flag when the change names it. */
export const changeToCells = (change: Omit<DbChange, "ownerId">, dateIso: string): ReadonlyArray<Cell> => {
  const cells: Cell[] = Object.entries(change.values).map(([column, value]) => ({ column, value }));
  cells.push({ column: change.isInsert ? "createdAt" : "updatedAt", value: dateIso });
  if (change.isDelete !== null) cells.push({ column: "isDeleted", value: change.isDelete ? 1 : 0 });
  return cells;
};

const storeColumns: ReadonlyArray<string> = ["createdAt", "updatedAt", "isDeleted"];

const isKnownCell = (dbSchema: DbSchema, table: string, column: string): boolean => {
  // Own properties only: a received table named like "constructor" is just unknown.
  if (!Object.hasOwn(dbSchema.tables, table)) return false;
  return storeColumns.includes(column) || dbSchema.tables[table]!.has(column);
};

interface CellTarget {
  readonly ownerIdBytes: Uint8Array;
  readonly ownerId: string;
  readonly table: string;
  readonly idBytes: Uint8Array;
  readonly id: string;
}

/**
 * Writes the cell unless the history holds a change of it at the same or a
 * later timestamp (bytes compare in time order), then records it there.
 */
const applyCell = (
  sqlite: SqlDatabase,
  target: CellTarget,
  cell: Cell,
  timestamp: Uint8Array,
): Result<void, SqliteError> => {
  const { ownerIdBytes, table, idBytes } = target;
  const column = identifier(cell.column);
  const written = sqlite.exec(sqlStatement.prepared`
    with newer as (
      select 1 from darvo_history
      where "ownerId" = ${ownerIdBytes} and "table" = ${table} and "id" = ${idBytes}
        and "column" = ${cell.column} and "timestamp" >= ${timestamp}
      limit 1
    )
    insert into ${identifier(table)} ("ownerId", "id", ${column})
    select ${target.ownerId}, ${target.id}, ${cell.value} where not exists (select 1 from newer)
    on conflict ("ownerId", "id") do update set ${column} = excluded.${column}
    where not exists (select 1 from newer);`);
  if (!written.ok) return written;
  const recorded = sqlite.exec(sqlStatement.prepared`
    insert into darvo_history ("ownerId", "table", "id", "column", "value", "timestamp")
    values (${ownerIdBytes}, ${table}, ${idBytes}, ${cell.column}, ${cell.value}, ${timestamp})
    on conflict do nothing;`);
  return recorded.ok ? ok() : recorded;
};

const quarantineCell = (
  sqlite: SqlDatabase,
  target: CellTarget,
  cell: Cell,
  timestamp: Uint8Array,
): Result<void, SqliteError> => {
  const result = sqlite.exec(sqlStatement.prepared`
    insert into darvo_message_quarantine ("ownerId", "timestamp", "table", "id", "column", "value")
    values (${target.ownerIdBytes}, ${timestamp}, ${target.table}, ${target.idBytes}, ${cell.column}, ${cell.value})
    on conflict do nothing;`);
  return result.ok ? ok() : result;
};

/**
 * Applies the changes of one owner, in order, inside the caller's
 * transaction, and records their timestamps in the owner's index.
 */
export const applyMessages = (
  deps: ApplyChangesDeps,
  ownerId: Id,
  messages: ReadonlyArray<TimestampedChange>,
): Result<void, SqliteError> => {
  const first = messages[0];
  if (!first) return ok();
  const ownerIdBytes = idToIdBytes(ownerId);
  const recorder = recordTimestamps(deps.sqlite, deps.timestampIndex, ownerIdBytes, timestampToBytes(first.timestamp));
  if (!recorder.ok) return recorder;

  for (const { timestamp, change } of messages) {
    const timestampBytes: TimestampBytes = timestampToBytes(timestamp);
    const target: CellTarget = {
      ownerIdBytes,
      ownerId,
      table: change.table,
      idBytes: idToIdBytes(change.id),
      id: change.id,
    };
    for (const cell of changeToCells(change, timestampToDateIso(timestamp))) {
      const applied = isKnownCell(deps.dbSchema, change.table, cell.column)
        ? applyCell(deps.sqlite, target, cell, timestampBytes)
        : quarantineCell(deps.sqlite, target, cell, timestampBytes);
      if (!applied.ok) return applied;
    }
    // Also when every cell lost or waits in the quarantine: the change is stored.
    const recorded = recorder.value.record(timestampBytes);
    if (!recorded.ok) return recorded;
  }
  return recorder.value.finish();
};

/** A change of a table whose name begins with "_": no clock, no history, no relay; the row is the app owner's. */
export const applyLocalOnlyChange = (deps: LocalOnlyDeps, change: DbChange): Result<void, SqliteError> => {
  const table = identifier(change.table);
  if (change.isDelete === true) {
    const deleted = deps.sqlite.exec(sqlStatement.prepared`delete from ${table} where "id" = ${change.id};`);
    return deleted.ok ? ok() : deleted;
  }
  for (const cell of changeToCells(change, deps.time.nowIso())) {
    const column = identifier(cell.column);
    const written = deps.sqlite.exec(sqlStatement.prepared`
      insert into ${table} ("ownerId", "id", ${column}) values (${deps.appOwnerId}, ${change.id}, ${cell.value})
      on conflict ("ownerId", "id") do update set ${column} = excluded.${column};`);
    if (!written.ok) return written;
  }
  return ok();
};

/**
 * Applies the quarantined cells that the schema now knows and removes them
 * from the quarantine. Their timestamps entered the index on arrival.
 */
export const applyQuarantine = (deps: ApplyChangesDeps): Result<void, SqliteError> => {
  const quarantined = deps.sqlite.exec(sqlStatement`
    select "ownerId", "timestamp", "table", "id", "column", "value" from darvo_message_quarantine;`);
  if (!quarantined.ok) return quarantined;
  for (const row of quarantined.value.rows) {
    const table = row["table"] as string;
    const column = row["column"] as string;
    if (!isKnownCell(deps.dbSchema, table, column)) continue;
    const ownerIdBytes = row["ownerId"] as Uint8Array;
    const idBytes = row["id"] as Uint8Array;
    const timestamp = row["timestamp"] as Uint8Array;
    const target: CellTarget = {
      ownerIdBytes,
      ownerId: idBytesToId(ownerIdBytes),
      table,
      idBytes,
      id: idBytesToId(idBytes),
    };
    const applied = applyCell(deps.sqlite, target, { column, value: row["value"] ?? null }, timestamp);
    if (!applied.ok) return applied;
    const removed = deps.sqlite.exec(sqlStatement.prepared`
      delete from darvo_message_quarantine
      where "ownerId" = ${ownerIdBytes} and "timestamp" = ${timestamp} and "table" = ${table}
        and "id" = ${idBytes} and "column" = ${column};`);
    if (!removed.ok) return removed;
  }
  return ok();
};
