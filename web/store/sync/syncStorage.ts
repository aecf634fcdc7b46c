/**
 * What the relay exchange reads and writes in the database: the timestamp
 * index, received changes stored under the clock's receive rule, and local
 * changes read back from the history for the relay.
 */
import { applyMessages, type TimestampedChange } from "../timestamps/applyChanges";
import { receiveTimestamp, type Clock, type TimestampError } from "../timestamps/clock";
import { setOwnProperty } from "../types/compositeTypes";
import { DbChange } from "../types/dbChange";
import type { DbSchema } from "../types/dbSchema";
import { idBytesToId, idToIdBytes, type Id } from "../types/id";
import { err, ok, type Result } from "../types/result";
import { sqlStatement } from "../sql/sql";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import type { DbChangeValue } from "../types/storeTypes";
import {
  compareBytes,
  timestampFromBytes,
  timestampToBytes,
  type Timestamp,
  type TimestampBytes,
} from "../timestamps/timestamp";
import type { TimestampIndex } from "../timestamps/timestampIndex";
import { isAbortError } from "./abortable";
import { decryptChange, encryptChange, type DecryptChangeError } from "./changeEncryption";
import { protocolInvalidDataError, type EncryptedDbChangeMessage, type ReceivedChange } from "./protocolTypes";
import type { Mutex } from "./mutex";
import type { SymmetricCrypto } from "./symmetricCrypto";
import type { ProtocolStorage, SyncOwnerKeys } from "./syncProtocol";

interface StorageWriteError {
  readonly type: "StorageWriteError";
  readonly ownerId: Id;
}

interface SyncStorageDeps {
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
  /** Lets the page's messages be handled between slices of received changes; the next task unless given. */
  readonly yieldToPage?: () => Promise<void>;
  /** The most rejected timestamps remembered per owner; `maxRejectedTimestamps` unless given. */
  readonly maxRejectedTimestamps?: number;
}

export type SyncStorage = ProtocolStorage & {
  readonly holdsBack: (owner: Uint8Array) => boolean;
  /**
   * How many received changes were rejected so far that now count as
   * present and did not before: as settled as stored ones, since they are
   * not asked for again soon.
   */
  readonly rejectedAnew: (owner: Uint8Array) => number;
  /** The owner's exchange ended: the stretches it fetched again wait for their next try. */
  readonly exchangeEnded: (owner: Uint8Array) => void;
  /**
   * Whether a change the relay holds was received and not stored, and must
   * not be asked for yet: it waits for the clock, or it failed its checks
   * and its next try is not due. Reconciliation counts it as present meanwhile.
   */
  readonly isDeferred: (owner: Uint8Array, timestamp: Timestamp) => boolean;
};

/**
 * A change that failed its checks is asked for again after these waits,
 * doubling from the first to the longest: a relay that served it damaged
 * once hands over the genuine one, and one that holds junk for good costs a
 * fetch a day at most.
 */
const rejectionRetry = { first: 60_000, longest: 24 * 3_600_000 } as const;

export const rejectionRetryDelay = (attempts: number): number =>
  Math.min(rejectionRetry.first * 2 ** Math.max(0, Math.min(attempts - 1, 30)), rejectionRetry.longest);

/**
 * The most rejected timestamps remembered per owner; a relay must have sent
 * that many forged changes first. Past it, rejected timestamps are summed up
 * by the stretch they fall in, which is not asked for until its own next
 * try: a genuine change in that stretch waits as long.
 */
const maxRejectedTimestamps = 100_000;

/**
 * A stretch is asked for again after these waits. Its forgeries may hide a
 * genuine change that another device wrote since, so its waits stop at a
 * quarter of an hour; each try fetches the stretch's forgeries once more.
 */
const stretchRetry = { first: 60_000, longest: 15 * 60_000 } as const;

export const stretchRetryDelay = (attempts: number): number =>
  Math.min(stretchRetry.first * 2 ** Math.max(0, Math.min(attempts - 1, 30)), stretchRetry.longest);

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
  /** When the earliest of this message's rejected changes may be fetched again. */
  readonly retryAt: number | null;
  /** Rejections that made a timestamp count as present that did not before. */
  readonly progressed: number;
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

/**
 * Received changes are stored in slices, each its own transaction, with the
 * page's messages handled between them: a slice takes about `budget` ms. A
 * slice is at most twice the one before, so that one cheap slice (warm
 * caches, changes already stored) cannot make the next one long.
 */
export const receiveSlices = { first: 8, fewest: 4, most: 4096, budget: 15 } as const;

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

export const createSyncStorage = (deps: SyncStorageDeps): SyncStorage => {
  const { sqlite, timestampIndex } = deps;
  const yieldToPage = deps.yieldToPage ?? nextTask;
  const rememberedAtMost = deps.maxRejectedTimestamps ?? maxRejectedTimestamps;
  /** Milliseconds per received change in the last slice; the next message starts at that pace. */
  let pace: number | null = null;
  let lastSize: number = receiveSlices.first;
  const sliceSize = () =>
    pace === null
      ? receiveSlices.first
      : Math.max(
          receiveSlices.fewest,
          Math.min(receiveSlices.most, 2 * lastSize, Math.floor(receiveSlices.budget / pace)),
        );
  const receive = receiveTimestamp({ time: deps.time, maxDrift: deps.maxDrift });
  /** Per owner: changes refused for the clock, by timestamp, with the time from which they fit. */
  const deferred = new Map<Id, Map<string, number>>();
  /** Per owner: rejections so far that made a timestamp count as present that did not before. */
  const rejectedAnew = new Map<Id, number>();

  /**
   * Sums a rejection past the bound up in a stretch: the one it falls in, or
   * the nearest one it can join without reaching across a stored change,
   * which a relay's forgeries around it must not hide, or a stretch of its
   * own. A stretch whose try is due (a new one too) hides nothing until the
   * exchange fetching it ends: a genuine change among its forgeries is
   * fetched with them, however many messages they take. `isNew` says
   * whether it fell outside every stretch; `progress` whether it is one
   * that was not counted as present before, not one fetched again.
   */
  const rejectPastBound = (
    owner: Uint8Array,
    timestamp: TimestampBytes,
    now: number,
  ): Result<{ readonly isNew: boolean; readonly progress: boolean; readonly retryAt: null }, SqliteError> => {
    const near = sqlite.exec(sqlStatement.prepared`
      select 0 as "above", "first", "last", "retryAt", "sweptTo",
        exists (select 1 from darvo_timestamp
          where "ownerId" = ${owner} and "t" > below."last" and "t" < ${timestamp}) as "apart"
      from (select * from darvo_rejected_stretch where "ownerId" = ${owner} and "first" <= ${timestamp}
        order by "first" desc limit 1) as below
      union all
      select 1, "first", "last", "retryAt", "sweptTo",
        exists (select 1 from darvo_timestamp
          where "ownerId" = ${owner} and "t" > ${timestamp} and "t" < above."first")
      from (select * from darvo_rejected_stretch where "ownerId" = ${owner} and "first" > ${timestamp}
        order by "first" limit 1) as above;`);
    if (!near.ok) return near;
    const below = near.value.rows.find((row) => row["above"] === 0);
    const above = near.value.rows.find((row) => row["above"] === 1);
    const inside = below !== undefined && compareBytes(timestamp, below["last"] as TimestampBytes) <= 0;
    const joined = inside || (below && below["apart"] === 0) ? below : above && above["apart"] === 0 ? above : null;
    if (!joined) {
      const created = sqlite.exec(sqlStatement.prepared`
        insert into darvo_rejected_stretch ("ownerId", "first", "last", "attempts", "retryAt", "sweptTo")
        values (${owner}, ${timestamp}, ${timestamp}, 0, ${now}, ${timestamp});`);
      return created.ok ? ok({ isNew: true, progress: true, retryAt: null }) : created;
    }
    const first = joined["first"] as TimestampBytes;
    const last = joined["last"] as TimestampBytes;
    const sweptTo = joined["sweptTo"] as TimestampBytes | null;
    // A relay serves a stretch in ascending order: fetched again further on is headway, the same again is not.
    const further = now >= (joined["retryAt"] as number) && (sweptTo === null || compareBytes(timestamp, sweptTo) > 0);
    const widened = sqlite.exec(sqlStatement.prepared`
      update darvo_rejected_stretch set
        "first" = ${compareBytes(timestamp, first) < 0 ? timestamp : first},
        "last" = ${compareBytes(timestamp, last) > 0 ? timestamp : last},
        "sweptTo" = ${further ? timestamp : sweptTo}
      where "ownerId" = ${owner} and "first" = ${first};`);
    return widened.ok ? ok({ isNew: !inside, progress: !inside || further, retryAt: null }) : widened;
  };

  /**
   * Remembers a rejected change's timestamp, or makes its next try wait
   * longer; null when nothing is to be tried again (the timestamp is stored
   * already). Past the bound the timestamp is not kept itself but summed up
   * in a stretch. `isNew` says whether to report it, `progress` whether it
   * now counts as present where it did not before.
   */
  const reject = (
    owner: Uint8Array,
    { message, error }: Refused,
  ): Result<{ readonly isNew: boolean; readonly progress: boolean; readonly retryAt: number | null }, SqliteError> => {
    const timestamp = timestampToBytes(message.timestamp);
    const stored = sqlite.exec(sqlStatement.prepared`
      select 1 from darvo_history where "ownerId" = ${owner} and "timestamp" = ${timestamp}
      union all
      select 1 from darvo_message_quarantine where "ownerId" = ${owner} and "timestamp" = ${timestamp}
      limit 1;`);
    if (!stored.ok) return stored;
    // A damaged copy of a change stored here already changes nothing.
    if (stored.value.rows.length > 0) return ok({ isNew: true, progress: false, retryAt: null });
    const known = sqlite.exec(sqlStatement.prepared`
      select "attempts",
        (select "remembered" from darvo_rejected_owner where "ownerId" = ${owner}) as "remembered"
      from (select 1) left join darvo_rejected_timestamp
        on "ownerId" = ${owner} and "timestamp" = ${timestamp};`);
    if (!known.ok) return known;
    const row = known.value.rows[0];
    const attempts = ((row?.["attempts"] as number | null | undefined) ?? 0) + 1;
    const now = deps.time.now();
    if (attempts === 1 && ((row?.["remembered"] as number | null | undefined) ?? 0) >= rememberedAtMost) {
      return rejectPastBound(owner, timestamp, now);
    }
    const retryAt = now + rejectionRetryDelay(attempts);
    const written = sqlite.exec(sqlStatement.prepared`
      insert into darvo_rejected_timestamp ("ownerId", "timestamp", "attempts", "retryAt", "error")
      values (${owner}, ${timestamp}, ${attempts}, ${retryAt}, ${error.type})
      on conflict ("ownerId", "timestamp") do update set
        "attempts" = excluded."attempts", "retryAt" = excluded."retryAt", "error" = excluded."error";`);
    if (!written.ok) return written;
    return ok({ isNew: attempts === 1, progress: attempts === 1, retryAt });
  };

  /**
   * Stores the changes of one message one by one: a change that fails its
   * checks is kept aside as rejected, one the clock cannot take yet is left
   * for a later sync, and the others are applied.
   */
  const store = (
    owner: SyncOwnerKeys,
    messages: ReadonlyArray<ReceivedChange>,
  ): Result<Stored, TimestampError | SqliteError> => {
    const ownerBytes = idToIdBytes(owner.id);
    const valid: TimestampedChange[] = [];
    const refused: Refused[] = [];
    for (const message of messages) {
      // No change can be stored under a timestamp out of range, whatever its body says.
      if (message.invalid) {
        refused.push({ message, error: protocolInvalidDataError(message.change, message.invalid) });
        continue;
      }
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
        // A valid change ends the tries of a rejected one under the same timestamp.
        const rejectedBefore = sqlite.exec(sqlStatement`
          select 1 from darvo_rejected_timestamp where "ownerId" = ${ownerBytes} limit 1;`);
        if (!rejectedBefore.ok) return rejectedBefore;
        if (rejectedBefore.value.rows.length > 0) {
          for (const { timestamp } of accepted) {
            const removed = sqlite.exec(sqlStatement.prepared`
              delete from darvo_rejected_timestamp
              where "ownerId" = ${ownerBytes} and "timestamp" = ${timestampToBytes(timestamp)};`);
            if (!removed.ok) return removed;
          }
        }
        const saved = deps.clock.save(clock);
        if (!saved.ok) return saved;
      }

      const rejected: DecryptChangeError[] = [];
      let retryAt: number | null = null;
      let progressed = 0;
      for (const refusal of refused) {
        const kept = reject(ownerBytes, refusal);
        if (!kept.ok) return kept;
        if (kept.value.isNew) rejected.push(refusal.error);
        if (kept.value.progress) progressed++;
        if (kept.value.retryAt !== null) retryAt = Math.min(retryAt ?? Infinity, kept.value.retryAt);
      }
      if (waiting) for (const { timestamp } of accepted) waiting.delete(timestampKey(timestamp));
      return ok({ deferred: later, rejected, retryAt, progressed });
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

    holdsBack: (ownerBytes) => {
      const now = deps.time.now();
      for (const notBefore of deferred.get(idBytesToId(ownerBytes))?.values() ?? []) if (now < notBefore) return true;
      const latest = sqlite.exec(sqlStatement.prepared`
        select max(
          coalesce((select max("retryAt") from darvo_rejected_timestamp where "ownerId" = ${ownerBytes}), 0),
          coalesce((select max("retryAt") from darvo_rejected_stretch where "ownerId" = ${ownerBytes}), 0)
        ) as "retryAt";`);
      if (!latest.ok) {
        deps.onError(latest.error);
        return false;
      }
      const retryAt = latest.value.rows[0]?.["retryAt"] as number | null | undefined;
      return retryAt != null && now < retryAt;
    },

    isDeferred: (ownerBytes, timestamp) => {
      const now = deps.time.now();
      const notBefore = deferred.get(idBytesToId(ownerBytes))?.get(timestampKey(timestamp));
      if (notBefore !== undefined && now < notBefore) return true;
      const bytes = timestampToBytes(timestamp);
      const rejected = sqlite.exec(sqlStatement.prepared`
        select
          (select "retryAt" from darvo_rejected_timestamp
           where "ownerId" = ${ownerBytes} and "timestamp" = ${bytes}) as "retryAt",
          (select "retryAt" from
            (select "last", "retryAt" from darvo_rejected_stretch where "ownerId" = ${ownerBytes} and "first" <= ${bytes}
             order by "first" desc limit 1)
           where "last" >= ${bytes}) as "stretchRetryAt";`);
      if (!rejected.ok) {
        deps.onError(rejected.error);
        // Asking again is the lesser harm than never asking.
        return false;
      }
      const row = rejected.value.rows[0];
      const retryAt = row?.["retryAt"] as number | null | undefined;
      // Remembered itself, it keeps its own wait; else it may lie where rejections past the bound fell.
      if (retryAt != null) return now < retryAt;
      const stretchRetryAt = row?.["stretchRetryAt"] as number | null | undefined;
      return stretchRetryAt != null && now < stretchRetryAt;
    },

    rejectedAnew: (ownerBytes) => rejectedAnew.get(idBytesToId(ownerBytes)) ?? 0,

    exchangeEnded: (ownerBytes) => {
      const now = deps.time.now();
      const next = sqlite.exec(sqlStatement.prepared`
        select min("attempts") as "attempts" from darvo_rejected_stretch
        where "ownerId" = ${ownerBytes} and "sweptTo" is not null;`);
      if (!next.ok) return deps.onError(next.error);
      const attempts = next.value.rows[0]?.["attempts"] as number | null | undefined;
      if (attempts == null) return;
      const armed = sqlite.exec(sqlStatement.prepared`
        update darvo_rejected_stretch set
          "attempts" = "attempts" + 1,
          "retryAt" = ${now} + min(${stretchRetry.first} << min("attempts", 30), ${stretchRetry.longest}),
          "sweptTo" = null
        where "ownerId" = ${ownerBytes} and "sweptTo" is not null;`);
      if (!armed.ok) return deps.onError(armed.error);
      // The stretch with the fewest tries comes due first.
      deps.onDeferred?.(idBytesToId(ownerBytes), now + stretchRetryDelay(attempts + 1));
    },

    writeMessages: async (ownerBytes, messages) => {
      const ownerId = idBytesToId(ownerBytes);
      let committed = false;
      const written = await deps.mutex.withLock(async (): Promise<Result<Stored | null, unknown>> => {
        const all = {
          deferred: [] as Deferral[],
          rejected: [] as DecryptChangeError[],
          retryAt: null as number | null,
          progressed: 0,
        };
        for (let at = 0; at < messages.length; ) {
          // The page has its turn before every slice: the first one does not
          // add to the time spent decoding the message.
          await yieldToPage();
          // The owner may have left while the page had its turn.
          const owner = deps.getOwner(ownerId);
          if (!owner) return committed ? ok(all) : ok(null);
          const slice = messages.slice(at, at + sliceSize());
          const began = performance.now();
          const stored = store(owner, slice);
          if (!stored.ok) return stored;
          committed = true;
          all.deferred.push(...stored.value.deferred);
          all.rejected.push(...stored.value.rejected);
          all.progressed += stored.value.progressed;
          rejectedAnew.set(ownerId, (rejectedAnew.get(ownerId) ?? 0) + stored.value.progressed);
          if (stored.value.retryAt !== null) all.retryAt = Math.min(all.retryAt ?? Infinity, stored.value.retryAt);
          at += slice.length;
          // The next slice takes about as long as the budget allows at this one's pace.
          pace = Math.max(performance.now() - began, 0.01) / slice.length;
          lastSize = slice.length;
        }
        return ok(all);
      });
      if (written.ok) {
        if (written.value) {
          for (const error of written.value.rejected) deps.onError(error);
          defer(ownerId, written.value.deferred);
          if (written.value.retryAt !== null) deps.onDeferred?.(ownerId, written.value.retryAt);
        }
        deps.onReceive();
        // Nor does the last one add to the time spent answering the message.
        await yieldToPage();
        return ok();
      }
      if (committed) deps.onReceive();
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
