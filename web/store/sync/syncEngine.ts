/**
 * The database worker's link to relays: one reconnecting socket per relay
 * address shared by the owners that use it, a reconciliation for every owner
 * when a socket opens, local changes sent once their transaction committed,
 * and received changes stored one message at a time.
 */
import { sendTimestamp, type Clock, type TimestampError } from "../timestamps/clock";
import type { DbChange } from "../types/dbChange";
import type { DbSchema } from "../types/dbSchema";
import type { Id } from "../types/id";
import type { OwnerId } from "../types/ownerTypes";
import type { RandomBytes } from "../types/random";
import { ok, type Result } from "../types/result";
import type { SqlDatabase } from "../sql/sqlDatabase";
import type { SqliteError } from "../sql/sqliteError";
import type { StoreConsole } from "../types/storeConsole";
import type { Timestamp } from "../timestamps/timestamp";
import { createTimestampIndex } from "../timestamps/timestampIndex";
import { idToIdBytes } from "../types/id";
import { applyMessages, type TimestampedChange } from "../timestamps/applyChanges";
import { createTransferableError } from "../types/transferableError";
import { createMutex } from "./mutex";
import type { AppOwner } from "./ownerKeys";
import { decodeProtocolMessage } from "./protocolMessage";
import { defaultTotalMaxSize } from "./protocolMessageBuilder";
import { protocolInvalidDataError, SubscriptionFlag } from "./protocolTypes";
import { createWebSocketTransport, type CreateWebSocketTransport, type WebSocketTransport } from "./relayConnection";
import { createResourceRegistry } from "./resourceRegistry";
import { createSymmetricCrypto, type SymmetricCrypto } from "./symmetricCrypto";
import { createSyncStorage, type SyncStorage } from "./syncStorage";
import { createRelayWatch, defaultSyncTimers, type RelayReport, type RelayWatch, type SyncTimers } from "./relayWatch";
import {
  createChangesRequest,
  createProbeRequest,
  createSyncRequest,
  createUnsubscribeRequest,
  readProtocolMessage,
  type ProtocolRelayError,
  type ReadProtocolMessageError,
  type SyncOwnerKeys,
} from "./syncProtocol";

export interface TransportConfig {
  readonly type: "WebSocket";
  readonly url: string;
}

/** An owner whose changes are synced: the app owner, or one with its own relays. */
export interface SyncOwner extends SyncOwnerKeys {
  readonly transports?: ReadonlyArray<TransportConfig>;
}

export interface SyncDeps {
  readonly sqlite: SqlDatabase;
  readonly clock: Clock<SqliteError>;
  readonly console: StoreConsole;
  /** Uniform numbers in [0, 1): skiplist levels and back-off jitter. */
  readonly random: { readonly next: () => number };
  readonly randomBytes: RandomBytes;
  readonly time: { readonly now: () => number };
  readonly maxDrift: number;
  readonly dbSchema: DbSchema;
  readonly crypto?: SymmetricCrypto;
  /** The web view's WebSocket with back-off unless given. */
  readonly createWebSocket?: CreateWebSocketTransport;
  /** The web view's timers unless given; they pace probes of a relay that may not be listening. */
  readonly timers?: SyncTimers;
  /** Between slices of received changes; the next task unless given. */
  readonly yieldToPage?: () => Promise<void>;
  /** The most rejected timestamps remembered per owner; the store's bound unless given. */
  readonly maxRejectedTimestamps?: number;
}

export interface SyncConfig {
  readonly appOwner: AppOwner;
  readonly transports: ReadonlyArray<TransportConfig>;
  /** Every error the engine or its storage reports. */
  readonly onError: (error: { readonly type: string }) => void;
  /** Received changes were stored: queries should run again. */
  readonly onReceive: () => void;
  /** Whether local changes have waited long for some relay, and why, each time that changes. */
  readonly onSyncStatus?: (status: SyncStatus) => void;
}

export interface SyncStatus {
  /** A relay has left local changes unconfirmed for two minutes, reconnections included. */
  readonly unconfirmedChanges: boolean;
  /**
   * Local changes have waited two minutes for a relay that cannot be reached
   * (they are kept on this device): since when it could not be, and the
   * time this was said, both by the worker's clock. Null otherwise.
   */
  readonly relayUnreachable: { readonly since: number; readonly at: number } | null;
}

export const syncStatusAtStart: SyncStatus = { unconfirmedChanges: false, relayUnreachable: null };

/** Local changes waiting since `since` for a relay to confirm them. */
interface RelayUnconfirmedError {
  readonly type: "RelayUnconfirmedError";
  readonly ownerId: Id;
  readonly since: number;
}

/** Local changes waiting for a relay that cannot be reached since `since`. */
interface RelayUnreachableError {
  readonly type: "RelayUnreachableError";
  readonly ownerId: Id;
  readonly since: number;
}

export type ApplyChangesError = TimestampError | SqliteError;

export interface Sync {
  /** Starts (true) or stops (false) syncing an owner over its transports. */
  readonly useOwner: (use: boolean, owner: SyncOwner) => void;
  /**
   * Stamps and stores the changes of one mutation inside its transaction.
   * What they send waits for `onCommit`.
   */
  readonly applyChanges: (changes: ReadonlyArray<DbChange>) => Result<void, ApplyChangesError>;
  /** The mutation's transaction committed: its changes may now leave the device. */
  readonly onCommit: () => void;
  /** The mutation's transaction rolled back: nothing of it is sent. */
  readonly onRollback: () => void;
}

const transportKey = (config: TransportConfig): string => `${config.type}:${config.url}`;

/** A relay address or key as it may appear in a log line: never with its access token. */
const withoutToken = (text: string): string => text.replace(/([?&]token=)[^&#]*/g, "$1[secret]");

/** A message as it may appear in a log line: never with the write key. */
const loggable = (bytes: Uint8Array): unknown => {
  try {
    const { writeKey: _writeKey, ...rest } = decodeProtocolMessage(bytes) as ReturnType<typeof decodeProtocolMessage> & {
      writeKey?: unknown;
    };
    return { ...rest, size: bytes.length };
  } catch {
    return { size: bytes.length };
  }
};

interface Outgoing {
  readonly owner: SyncOwner;
  readonly message: Uint8Array;
}

/** A transport with what the engine watches on it; the registry disposes both together. */
interface Connection extends WebSocketTransport {
  readonly link: RelayWatch;
}

const messageOf = (value: unknown): string =>
  value instanceof Error ? value.message : typeof value === "object" && value !== null && "message" in value ? String(value.message) : "";

/**
 * What makes two error records the same fault: a flood of one kind of bad
 * message is one report per connection, not one per message. Messages of
 * other sizes are other messages: one change too large to take, sent after a
 * frame of many too large, is reported too.
 */
const errorKey = (error: { readonly type: string }): string => {
  const record = error as {
    readonly type: string;
    readonly ownerId?: unknown;
    readonly error?: unknown;
    readonly message?: unknown;
    readonly length?: unknown;
  };
  return [
    record.type,
    typeof record.ownerId === "string" ? record.ownerId : "",
    messageOf(record.error) || messageOf(record),
    typeof record.length === "number" ? record.length : "",
  ].join("|");
};

const relayErrorTypes: ReadonlySet<string> = new Set([
  "ProtocolWriteKeyError",
  "ProtocolWriteError",
  "ProtocolQuotaError",
  "ProtocolSyncError",
] satisfies ReadonlyArray<ProtocolRelayError["type"]>);

const isRelayError = (error: ReadProtocolMessageError): error is ProtocolRelayError => relayErrorTypes.has(error.type);

/**
 * The largest message taken from a relay. A relay builds its messages under
 * the same limit as this side, so anything much larger is not one of them;
 * it is refused unread rather than decoded and applied.
 */
export const maxReceivedMessageSize = defaultTotalMaxSize + 64 * 1024;

export const oversizedMessage = "The message is larger than any a relay sends";

/** Distinct errors of one type reported per connection; past it they are dropped. */
export const maxReportsOfOneType = 10;

/** Wraps the storage for one received message to see what its exchange moved. */
const watchRound = (storage: SyncStorage) => {
  const round = { grown: 0, sent: 0 };
  const watched: SyncStorage = {
    ...storage,
    writeMessages: async (owner, messages) => {
      const before = [storage.getSize(owner), storage.rejectedAnew(owner)];
      const written = await storage.writeMessages(owner, messages);
      const after = [storage.getSize(owner), storage.rejectedAnew(owner)];
      // A change rejected for the first time is as settled as one stored: it is not asked for again soon.
      before.forEach((count, i) => {
        const now = after[i];
        if (count != null && now != null) round.grown += Math.max(0, now - count);
      });
      return written;
    },
    readDbChange: (owner, timestamp) => {
      const change = storage.readDbChange(owner, timestamp);
      if (change) round.sent++;
      return change;
    },
  };
  return { round, storage: watched };
};

export const createSync = (deps: SyncDeps, config: SyncConfig): Result<Sync, never> => {
  const { console: storeConsole, sqlite } = deps;
  const log = (...args: unknown[]) => storeConsole.log("[sync]", ...args);
  const warn = (...args: unknown[]) => storeConsole.warn("[sync]", ...args);
  const logMessage = (event: string, transportKey: string, bytes: Uint8Array) => {
    if (storeConsole.enabled) log(event, { transportKey: withoutToken(transportKey), message: loggable(bytes) });
  };

  const crypto = deps.crypto ?? createSymmetricCrypto(deps.randomBytes);
  const createWebSocket: CreateWebSocketTransport =
    deps.createWebSocket ??
    ((url, options) => createWebSocketTransport(url, options, { random: () => deps.random.next() }));
  const timers = deps.timers ?? defaultSyncTimers;
  // Cleared whenever a connection opens: a fault that persists is reported again there.
  const reported = new Set<string>();
  const reportedOfType = new Map<string, number>();
  const reportError = (error: unknown) => {
    const record =
      typeof error === "object" && error !== null && "type" in error
        ? (error as { type: string })
        : createTransferableError(error);
    const key = errorKey(record);
    const ofType = reportedOfType.get(record.type) ?? 0;
    // Messages crafted to fail each a little differently are still a flood.
    if (reported.has(key) || ofType >= maxReportsOfOneType) return;
    reported.add(key);
    reportedOfType.set(record.type, ofType + 1);
    config.onError(record);
  };

  const timestampIndex = createTimestampIndex({ sqlite, random: deps.random, onStorageError: reportError });
  const stamp = sendTimestamp({ time: deps.time, maxDrift: deps.maxDrift });

  // Filled once the registry exists; the storage only asks after that.
  let findOwner: (ownerId: Id) => SyncOwner | null = () => null;
  const storage = createSyncStorage({
    sqlite,
    timestampIndex,
    clock: deps.clock,
    time: deps.time,
    maxDrift: deps.maxDrift,
    dbSchema: deps.dbSchema,
    crypto,
    mutex: createMutex(),
    getOwner: (ownerId) => findOwner(ownerId),
    onError: reportError,
    onReceive: config.onReceive,
    ...(deps.yieldToPage ? { yieldToPage: deps.yieldToPage } : {}),
    ...(deps.maxRejectedTimestamps !== undefined ? { maxRejectedTimestamps: deps.maxRejectedTimestamps } : {}),
    onDeferred: (ownerId, notBefore) => {
      const owner = findOwner(ownerId);
      if (owner) for (const connection of connectionsOf(owner)) connection.link.retryAt(ownerId, notBefore);
    },
  });

  const sendSyncRequest = (transport: WebSocketTransport, key: string, owner: SyncOwner): boolean => {
    const message = createSyncRequest(storage, owner.id, SubscriptionFlag.Subscribe);
    if (!message) return false;
    logMessage("send", key, message);
    return transport.send(message).ok;
  };

  // Per relay address, the owners whose changes have waited long for it, and why.
  const reports = new Map<string, Map<Id, RelayReport>>();
  let status: SyncStatus = syncStatusAtStart;
  const setReport = (key: string, ownerId: Id, report: RelayReport | null) => {
    const owners = reports.get(key) ?? new Map<Id, RelayReport>();
    if (report === null) owners.delete(ownerId);
    else owners.set(ownerId, report);
    if (owners.size > 0) reports.set(key, owners);
    else reports.delete(key);
    if (report !== null) {
      // Past the per-connection limits: the link reports each episode once.
      const error: RelayUnconfirmedError | RelayUnreachableError = {
        type: report.kind === "unconfirmed" ? "RelayUnconfirmedError" : "RelayUnreachableError",
        ownerId,
        since: report.since,
      };
      warn(report.kind === "unconfirmed" ? "relay has not confirmed local changes" : "relay cannot be reached", {
        transportKey: withoutToken(key),
        ownerId,
        since: report.since,
      });
      config.onError(error);
    }
    const all = [...reports.values()].flatMap((owners) => [...owners.values()]);
    const unreachableSince = Math.min(...all.filter((r) => r.kind === "unreachable").map((r) => r.since));
    const next: SyncStatus = {
      unconfirmedChanges: all.some((r) => r.kind === "unconfirmed"),
      relayUnreachable: unreachableSince === Infinity ? null : { since: unreachableSince, at: deps.time.now() },
    };
    if (next.unconfirmedChanges === status.unconfirmedChanges && next.relayUnreachable?.since === status.relayUnreachable?.since) return;
    status = next;
    config.onSyncStatus?.(status);
  };

  const sendProbe = (transport: WebSocketTransport, key: string, ownerId: Id): boolean => {
    if (!transport.isOpen()) return false;
    const message = createProbeRequest(deps.randomBytes, ownerId as OwnerId);
    logMessage("send", key, message);
    return transport.send(message).ok;
  };

  const registry = createResourceRegistry<TransportConfig, Connection, SyncOwner>({
    getResourceKey: transportKey,
    getConsumerId: (owner) => owner.id,
    disposalDelay: 100,
    createResource: (transportConfig) => {
      const key = transportKey(transportConfig);
      log("createWebSocket", { transportKey: withoutToken(key) });
      // A socket outlives its registration by a moment while it is disposed.
      const isRegistered = () => registry.getResource(key) === connection;
      const transport: WebSocketTransport = createWebSocket(transportConfig.url, {
        binaryType: "arraybuffer",
        onOpen: () => {
          if (!isRegistered()) return;
          const ownerIds = registry.getConsumersForResource(key);
          log("onOpen", { transportKey: withoutToken(key), ownerIds });
          reported.clear();
          reportedOfType.clear();
          link.opened();
          for (const ownerId of ownerIds) {
            const owner = registry.getConsumer(ownerId);
            if (owner) sendSyncRequest(transport, key, owner);
          }
        },
        onClose: (event) => {
          log("onClose", { transportKey: withoutToken(key), code: event.code, reason: event.reason, wasClean: event.wasClean });
          link.closed();
        },
        onError: (error) => warn("onError", { transportKey: withoutToken(key), error }),
        onMessage: (data) => {
          if (!(data instanceof ArrayBuffer) || !isRegistered()) return;
          const bytes = new Uint8Array(data);
          if (bytes.length > maxReceivedMessageSize) {
            link.heard();
            return reportError(protocolInvalidDataError(bytes, new Error(oversizedMessage)));
          }
          logMessage("onMessage", key, bytes);
          link.heard();
          const watched = watchRound(storage);
          readProtocolMessage(watched.storage, bytes, (ownerId) => registry.getConsumer(ownerId)?.writeKey ?? null)
            .then((result) => {
              if (!result.ok) {
                const error = result.error;
                if (isRelayError(error)) link.refused(error.ownerId);
                return reportError(error);
              }
              const read = result.value;
              // What could not be read is reported; what could is handled all the same.
              if (read.invalid) reportError(read.invalid);
              if (read.type === "broadcast") return;
              // Over: the stretches of forgeries it fetched again wait for their next try.
              const ended = () => storage.exchangeEnded(idToIdBytes(read.ownerId));
              if (read.type === "no-response") return ended();
              if (read.type === "settled") {
                ended();
                return link.settled(read.ownerId);
              }
              // What the relay holds beyond this side's changes keeps the exchange going, not them waiting.
              if (read.holdsLocal) link.holdsLocal(read.ownerId);
              const size = storage.getSize(idToIdBytes(read.ownerId)) ?? 0;
              // An exchange that has stalled is dropped; the link starts the next one.
              if (!link.answering(read.ownerId, { ...watched.round, size })) return ended();
              logMessage("send", key, read.message);
              transport.send(read.message);
            })
            .catch((thrown: unknown) => reportError(createTransferableError(thrown)));
        },
      });
      const link = createRelayWatch({
        now: deps.time.now,
        timers,
        isOpen: transport.isOpen,
        probe: (ownerId) => sendProbe(transport, key, ownerId),
        resync: (ownerId) => {
          const owner = registry.getConsumer(ownerId);
          return owner !== null && transport.isOpen() && sendSyncRequest(transport, key, owner);
        },
        onReport: (ownerId, report) => setReport(key, ownerId, report),
        reconnect: () => {
          log("reconnect", { transportKey: withoutToken(key) });
          transport.reconnect?.();
        },
        onStalled: reportError,
      });
      const connection: Connection = {
        ...transport,
        link,
        dispose: () => {
          link.dispose();
          transport.dispose();
          for (const ownerId of [...(reports.get(key)?.keys() ?? [])]) setReport(key, ownerId, null);
        },
      };
      return connection;
    },
    onConsumerAdded: (owner, transport, key) => {
      log("onConsumerAdded", { ownerId: owner.id, isOpen: transport.isOpen() });
      if (transport.isOpen()) sendSyncRequest(transport, key, owner);
    },
    onConsumerRemoved: (owner, transport) => {
      log("onConsumerRemoved", { ownerId: owner.id, isOpen: transport.isOpen() });
      transport.link.forget(owner.id);
      // While connecting this fails, and there is nobody to tell.
      transport.send(createUnsubscribeRequest(owner.id));
    },
  });
  findOwner = (ownerId) => registry.getConsumer(ownerId);

  const transportsOf = (owner: SyncOwner) => owner.transports ?? config.transports;
  function connectionsOf(owner: SyncOwner): Connection[] {
    return transportsOf(owner).flatMap((transportConfig) => registry.getResource(transportKey(transportConfig)) ?? []);
  }
  let outbox: Outgoing[] = [];

  return ok({
    useOwner: (use, owner) => {
      log("useOwner", { use, id: owner.id });
      if (use) {
        registry.addConsumer(owner, transportsOf(owner));
        return;
      }
      const removed = registry.removeConsumer(owner, transportsOf(owner));
      if (!removed.ok) {
        warn("Failed to remove consumer", { transports: transportsOf(owner), ownerId: owner.id, error: removed.error });
      }
    },

    applyChanges: (changes) => {
      log("applyChanges", { changes });
      // Whatever an earlier batch left unsent was never confirmed as committed.
      outbox = [];
      let timestamp: Timestamp = deps.clock.get();
      const groups = new Map<OwnerId, TimestampedChange[]>();
      for (const { ownerId, ...change } of changes) {
        const next = stamp(timestamp);
        if (!next.ok) return next;
        timestamp = next.value;
        const owner = ownerId ?? config.appOwner.id;
        const group = groups.get(owner) ?? [];
        group.push({ timestamp, change });
        groups.set(owner, group);
      }

      const pending: Outgoing[] = [];
      for (const [ownerId, group] of groups) {
        const applied = applyMessages({ sqlite, timestampIndex, dbSchema: deps.dbSchema }, ownerId, group);
        if (!applied.ok) return applied;
        const owner = registry.getConsumer(ownerId);
        if (owner?.writeKey) {
          const writer = { ...owner, writeKey: owner.writeKey };
          pending.push({ owner, message: createChangesRequest({ crypto, randomBytes: deps.randomBytes }, writer, group) });
        }
      }
      const saved = deps.clock.save(timestamp);
      if (!saved.ok) return saved;
      outbox = pending;
      return ok();
    },

    onCommit: () => {
      const sending = outbox;
      outbox = [];
      for (const { owner, message } of sending) {
        for (const transportConfig of transportsOf(owner)) {
          const key = transportKey(transportConfig);
          const transport = registry.getResource(key);
          if (!transport) continue;
          // Whether or not it goes out now, the relay is asked later whether it has it.
          transport.link.changesSent(owner.id);
          // A closed transport gets nothing now: reconciliation on the next opening brings it.
          if (!transport.isOpen()) continue;
          logMessage("send", key, message);
          transport.send(message);
        }
      }
    },

    onRollback: () => {
      outbox = [];
    },
  });
};
