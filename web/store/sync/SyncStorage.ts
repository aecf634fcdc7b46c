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
import { idBytesToId, idToIdBytes, type Id } from "../Id";
import { err, ok, type Result } from "../Result";
import { sqlStatement } from "../Sql";
import type { SqlDatabase } from "../SqlDatabase";
import type { SqliteError } from "../SqliteError";
import type { DbChangeValue } from "../StoreTypes";
import { timestampFromBytes, timestampToBytes, type Timestamp, type TimestampBytes } from "../Timestamp";
import type { TimestampIndex } from "../TimestampIndex";
import { recordTimestamps } from "../TimestampRecording";
import { isAbortError } from "./Abortable";
import { decryptChange, encryptChange, type DecryptChangeError } from "./ChangeEncryption";
import type { EncryptedDbChangeMessage } from "./ProtocolTypes";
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
  /** A received change waits for the clock: a sync at `notBefore` can take it. */
  readonly onDeferred?: (ownerId: Id, notBefore: number) => void;
}

export type SyncStorage = ProtocolStorage & {
  /** Whether a received change is waiting for the clock; reconciliation counts it as present meanwhile. */
  readonly isDeferred: (owner: Uint8Array, timestamp: Timestamp) => boolean;
};

/**
 * The most rejected changes remembered per owner. A relay could otherwise
 * fill the store with junk; past it, rejected changes are fetched again by
 * later syncs and refused again.
 */
export const maxRejectedChanges = 100;

const timestampKey = (timestamp: Timestamp): string => `${timestamp.millis}.${timestamp.counter}.${timestamp.nodeId}`;

interface Refused {
  readonly message: EncryptedDbChangeMessage;
  readonly error: DecryptChangeError;
}

interface Deferral {
  readonly timestamp: Timestamp;
  readonly notBefore: number;
  readonly error: TimestampError;
}

/** What storing one received message did besides applying its valid changes. */
interface Stored {
  readonly deferred: ReadonlyArray<Deferral>;
  /** Rejections seen for the first time, to report. */
  readonly rejected: ReadonlyArray<DecryptChangeError>;
}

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
  /** Per owner: changes refused for the clock, by timestamp, with the time from which they fit. */
  const deferred = new Map<Id, Map<string, number>>();

  /** Keeps a rejected change and its timestamp in the index; true when it is new. */
  const reject = (owner: Uint8Array, { message, error }: Refused): Result<boolean, SqliteError> => {
    const count = sqlite.exec(sqlStatement`
      select count(*) as "n" from darvo_rejected_change where "ownerId" = ${owner};`);
    if (!count.ok) return count;
    if ((count.value.rows[0]?.["n"] as number) >= maxRejectedChanges) return ok(true);
    const timestamp = timestampToBytes(message.timestamp);
    const inserted = sqlite.exec(sqlStatement`
      insert into darvo_rejected_change ("ownerId", "timestamp", "change", "error")
      values (${owner}, ${timestamp}, ${message.change}, ${error.type})
      on conflict do nothing;`);
    if (!inserted.ok) return inserted;
    if (inserted.value.changes === 0) return ok(false);
    const recorder = recordTimestamps(sqlite, timestampIndex, owner, timestamp);
    if (!recorder.ok) return recorder;
    const recorded = recorder.value.record(timestamp);
    if (!recorded.ok) return recorded;
    const finished = recorder.value.finish();
    return finished.ok ? ok(true) : finished;
  };

  /**
   * Stores the changes of one message one by one: a change that fails its
   * checks is kept aside as rejected, one the clock cannot take yet is left
   * for a later sync, and the others are applied.
   */
  const store = (
    owner: SyncOwnerKeys,
    messages: ReadonlyArray<EncryptedDbChangeMessage>,
  ): Result<Stored, TimestampError | SqliteError> => {
    const ownerBytes = idToIdBytes(owner.id);
    const valid: TimestampedChange[] = [];
    const refused: Refused[] = [];
    for (const message of messages) {
      const change = decryptChange(deps.crypto, message, owner.encryptionKey);
      if (change.ok) valid.push({ timestamp: message.timestamp, change: change.value });
      else refused.push({ message, error: change.error });
    }
    const waiting = deferred.get(owner.id);

    return sqlite.transaction((): Result<Stored, TimestampError | SqliteError> => {
      let clock = deps.clock.get();
      const accepted: TimestampedChange[] = [];
      const later: Deferral[] = [];
      for (const message of valid) {
        const next = receive(clock, message.timestamp);
        if (next.ok) {
          clock = next.value;
          accepted.push(message);
          continue;
        }
        const error = next.error;
        // A machine time that is no time at all is no fault of the change.
        if (error.type === "TimestampTimeOutOfRangeError") return err(error);
        const notBefore =
          error.type === "TimestampDriftError"
            ? error.next - deps.maxDrift
            : Math.max(clock.millis, message.timestamp.millis) + 1;
        later.push({ timestamp: message.timestamp, notBefore, error });
      }

      if (accepted.length > 0) {
        const applied = applyMessages({ sqlite, timestampIndex, dbSchema: deps.dbSchema }, owner.id, accepted);
        if (!applied.ok) return applied;
        // A valid change replaces a rejected one under the same timestamp.
        const rejectedBefore = sqlite.exec(sqlStatement`
          select 1 from darvo_rejected_change where "ownerId" = ${ownerBytes} limit 1;`);
        if (!rejectedBefore.ok) return rejectedBefore;
        if (rejectedBefore.value.rows.length > 0) {
          for (const { timestamp } of accepted) {
            const removed = sqlite.exec(sqlStatement.prepared`
              delete from darvo_rejected_change
              where "ownerId" = ${ownerBytes} and "timestamp" = ${timestampToBytes(timestamp)};`);
            if (!removed.ok) return removed;
          }
        }
        const saved = deps.clock.save(clock);
        if (!saved.ok) return saved;
      }

      const rejected: DecryptChangeError[] = [];
      for (const refusal of refused) {
        const kept = reject(ownerBytes, refusal);
        if (!kept.ok) return kept;
        if (kept.value) rejected.push(refusal.error);
      }
      if (waiting) for (const { timestamp } of accepted) waiting.delete(timestampKey(timestamp));
      return ok({ deferred: later, rejected });
    });
  };

  const defer = (ownerId: Id, deferrals: ReadonlyArray<Deferral>) => {
    if (deferrals.length === 0) return;
    const waiting = deferred.get(ownerId) ?? new Map<string, number>();
    deferred.set(ownerId, waiting);
    let earliest = Infinity;
    for (const { timestamp, notBefore, error } of deferrals) {
      const key = timestampKey(timestamp);
      // Reported when first refused; a later sync that fetches it again is expected.
      if (!waiting.has(key)) deps.onError(error);
      waiting.set(key, notBefore);
      earliest = Math.min(earliest, notBefore);
    }
    deps.onDeferred?.(ownerId, earliest);
  };

  return {
    getSize: timestampIndex.getSize,
    fingerprint: timestampIndex.fingerprint,
    fingerprintRanges: timestampIndex.fingerprintRanges,
    findLowerBound: timestampIndex.findLowerBound,
    iterate: timestampIndex.iterate,

    isDeferred: (ownerBytes, timestamp) => {
      const notBefore = deferred.get(idBytesToId(ownerBytes))?.get(timestampKey(timestamp));
      return notBefore !== undefined && deps.time.now() < notBefore;
    },

    writeMessages: async (ownerBytes, messages) => {
      const ownerId = idBytesToId(ownerBytes);
      const written = await deps.mutex.withLock(async (): Promise<Result<Stored | null, unknown>> => {
        const owner = deps.getOwner(ownerId);
        if (!owner) return ok(null);
        return store(owner, messages);
      });
      if (written.ok) {
        if (written.value) {
          for (const error of written.value.rejected) deps.onError(error);
          defer(ownerId, written.value.deferred);
        }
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
      if (rows.value.rows.length === 0) {
        // A rejected change goes back as it came; whoever reads it refuses it too.
        const rejected = sqlite.exec(sqlStatement`
          select "change" from darvo_rejected_change where "ownerId" = ${ownerBytes} and "timestamp" = ${timestamp};`);
        if (!rejected.ok) {
          deps.onError(rejected.error);
          return null;
        }
        const kept = rejected.value.rows[0]?.["change"];
        if (kept instanceof Uint8Array) return kept;
      }
      const change = rowsToChange(rows.value.rows);
      return encryptChange(deps.crypto, { timestamp: timestampFromBytes(timestamp), change }, owner.encryptionKey);
    },
  };
};
