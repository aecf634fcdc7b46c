/**
 * What the relay exchange reads and writes in the database: the timestamp
 * index, received changes stored under the clock's receive rule, and local
 * changes read back from the history for the relay.
 */
import { applyMessages, type TimestampedChange } from "../ApplyChanges";
import { receiveTimestamp, type Clock, type TimestampError } from "../Clock";
import { setOwnProperty } from "../CompositeTypes";
import { DbChange } from "../DbChange";
import type { DbSchema } from "../DbSchema";
import { idBytesToId, type Id } from "../Id";
import { err, ok, type Result } from "../Result";
import { sqlStatement } from "../Sql";
import type { SqlDatabase } from "../SqlDatabase";
import type { SqliteError } from "../SqliteError";
import type { DbChangeValue } from "../StoreTypes";
import { timestampFromBytes, type TimestampBytes } from "../Timestamp";
import type { TimestampIndex } from "../TimestampIndex";
import { isAbortError } from "./Abortable";
import { decryptChange, encryptChange } from "./ChangeEncryption";
import type { Mutex } from "./Mutex";
import type { SymmetricCrypto } from "./SymmetricCrypto";
import type { ProtocolStorage, SyncOwnerKeys } from "./SyncProtocol";

export interface StorageWriteError {
  readonly type: "StorageWriteError";
  readonly ownerId: Id;
}

export interface SyncStorageDeps {
  readonly sqlite: SqlDatabase;
  readonly timestampIndex: TimestampIndex;
  readonly clock: Clock<SqliteError>;
  readonly time: { readonly now: () => number };
  readonly maxDrift: number;
  readonly dbSchema: DbSchema;
  readonly crypto: SymmetricCrypto;
  readonly mutex: Mutex;
  /** The registered owner with this id, or null when it is not synced here. */
  readonly getOwner: (ownerId: Id) => SyncOwnerKeys | null;
  readonly onError: (error: unknown) => void;
  /** Received changes were stored and committed. */
  readonly onReceive: () => void;
}

export type SyncStorage = ProtocolStorage;

/** Rebuilds a change from its cells; the store columns become its flags again. */
const rowsToChange = (rows: ReadonlyArray<Readonly<Record<string, unknown>>>): DbChange => {
  const first = rows[0];
  if (!first) throw new Error("Every timestamp must have rows");
  const values: Record<string, DbChangeValue> = {};
  let isInsert = false;
  let isDelete: boolean | null = null;
  for (const row of rows) {
    const column = row["column"] as string;
    const value = row["value"] as DbChangeValue;
    if (column === "createdAt") isInsert = true;
    else if (column === "updatedAt") isInsert = false;
    else if (column === "isDeleted" && (value === 0 || value === 1)) isDelete = value === 1;
    else setOwnProperty(values, column, value);
  }
  const checked = DbChange.fromUnknown({
    table: first["table"],
    id: idBytesToId(first["id"] as Uint8Array),
    values,
    isInsert,
    isDelete,
  });
  if (!checked.ok) throw new Error("A stored change is not a valid DbChange", { cause: checked.error });
  return checked.value;
};

export const createSyncStorage = (deps: SyncStorageDeps): SyncStorage => {
  const { sqlite, timestampIndex } = deps;
  const receive = receiveTimestamp({ time: deps.time, maxDrift: deps.maxDrift });

  /** Decrypts every change first: one that fails rejects the whole message. */
  const store = (owner: SyncOwnerKeys, messages: Parameters<SyncStorage["writeMessages"]>[1]) => {
    const decrypted: TimestampedChange[] = [];
    for (const message of messages) {
      const change = decryptChange(deps.crypto, message, owner.encryptionKey);
      if (!change.ok) return change;
      decrypted.push({ timestamp: message.timestamp, change: change.value });
    }
    return sqlite.transaction((): Result<void, TimestampError | SqliteError> => {
      let clock = deps.clock.get();
      for (const message of decrypted) {
        const next = receive(clock, message.timestamp);
        if (!next.ok) return next;
        clock = next.value;
      }
      const applied = applyMessages({ sqlite, timestampIndex, dbSchema: deps.dbSchema }, owner.id, decrypted);
      if (!applied.ok) return applied;
      return deps.clock.save(clock);
    });
  };

  return {
    getSize: timestampIndex.getSize,
    fingerprint: timestampIndex.fingerprint,
    fingerprintRanges: timestampIndex.fingerprintRanges,
    findLowerBound: timestampIndex.findLowerBound,
    iterate: timestampIndex.iterate,

    writeMessages: async (ownerBytes, messages) => {
      const ownerId = idBytesToId(ownerBytes);
      const written = await deps.mutex.withLock(async (): Promise<Result<void, unknown>> => {
        const owner = deps.getOwner(ownerId);
        if (!owner) return ok();
        const stored = store(owner, messages);
        return stored.ok ? ok() : stored;
      });
      if (written.ok) {
        deps.onReceive();
        return ok();
      }
      if (!isAbortError(written.error)) deps.onError(written.error);
      return err<StorageWriteError>({ type: "StorageWriteError", ownerId });
    },

    readDbChange: (ownerBytes, timestamp: TimestampBytes) => {
      const owner = deps.getOwner(idBytesToId(ownerBytes));
      if (!owner) return null;
      const rows = sqlite.exec(sqlStatement`
        select "table", "id", "column", "value", 0 as "source" from darvo_history
        where "ownerId" = ${ownerBytes} and "timestamp" = ${timestamp}
        union all
        select "table", "id", "column", "value", 1 as "source" from darvo_message_quarantine
        where "ownerId" = ${ownerBytes} and "timestamp" = ${timestamp}
        order by "source";`);
      if (!rows.ok) {
        deps.onError(rows.error);
        return null;
      }
      const change = rowsToChange(rows.value.rows);
      return encryptChange(deps.crypto, { timestamp: timestampFromBytes(timestamp), change }, owner.encryptionKey);
    },
  };
};
