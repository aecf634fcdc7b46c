/**
 * What the test relay does with one received message, apart from sockets:
 * subscriptions, write-key checks, storing and broadcasting changes, and
 * answering ranges with the same reconciliation the client runs.
 */
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import { decodeProtocolMessage, type ProtocolMessage } from "../../web/store/sync/protocolMessage";
import {
  MessageType,
  ProtocolErrorCode,
  protocolVersion,
  SubscriptionFlag,
  type EncryptedDbChangeMessage,
} from "../../web/store/sync/protocolTypes";
import { reconcileRanges } from "../../web/store/sync/rangeReconciliation";
import { idToIdBytes, type Id } from "../../web/store/types/id";
import { compareBytes, timestampFromBytes, timestampToBytes } from "../../web/store/timestamps/timestamp";
import { createMemoryTimestampStorage, type MemoryTimestampStorage, type StoredChange } from "./MemoryTimestampStorage";

/** One client connection as the relay sees it. */
export interface RelayPeer {
  readonly send: (bytes: Uint8Array) => void;
}

export type RelayFailure =
  | typeof ProtocolErrorCode.QuotaError
  | typeof ProtocolErrorCode.WriteError
  | typeof ProtocolErrorCode.SyncError;

export interface RelayCore {
  readonly storage: MemoryTimestampStorage;
  readonly handle: (bytes: Uint8Array, from: RelayPeer) => void;
  /** Forgets a closed connection. */
  readonly disconnect: (peer: RelayPeer) => void;
  /** Answers every request that carries changes or ranges with this error code, storing nothing. */
  failWith: RelayFailure | null;
  readonly writeKeyOf: (ownerId: Id) => Uint8Array | null;
  readonly subscriberCount: (ownerId: Id) => number;
  /** Messages that were not valid requests. */
  readonly refused: Error[];
}

interface OwnerState {
  writeKey: Uint8Array | null;
  readonly subscribers: Set<RelayPeer>;
}

const response = (ownerId: Id, errorCode: ProtocolErrorCode): Uint8Array =>
  createProtocolMessageBuilder(ownerId, { messageType: MessageType.Response, errorCode }).unwrap();

/** Broadcasts in as many messages as the size limit needs. */
const broadcasts = (ownerId: Id, changes: ReadonlyArray<EncryptedDbChangeMessage>): Uint8Array[] => {
  const out: Uint8Array[] = [];
  let builder = createProtocolMessageBuilder(ownerId, { messageType: MessageType.Broadcast });
  let count = 0;
  for (const change of changes) {
    if (count > 0 && !builder.canAddMessage(change)) {
      out.push(builder.unwrap());
      builder = createProtocolMessageBuilder(ownerId, { messageType: MessageType.Broadcast });
      count = 0;
    }
    builder.addMessage(change);
    count++;
  }
  if (count > 0) out.push(builder.unwrap());
  return out;
};

export const createRelayCore = (storage: MemoryTimestampStorage = createMemoryTimestampStorage()): RelayCore => {
  const owners = new Map<string, OwnerState>();
  const refused: Error[] = [];

  const ownerState = (ownerId: Id): OwnerState => {
    let state = owners.get(ownerId);
    if (!state) {
      state = { writeKey: null, subscribers: new Set() };
      owners.set(ownerId, state);
    }
    return state;
  };

  const handleRequest = (message: ProtocolMessage & { messageType: typeof MessageType.Request }, from: RelayPeer) => {
    const { ownerId } = message;
    const owner = ownerState(ownerId);
    const ownerBytes = idToIdBytes(ownerId);

    if (message.subscriptionFlag === SubscriptionFlag.Subscribe) owner.subscribers.add(from);
    else if (message.subscriptionFlag === SubscriptionFlag.Unsubscribe) owner.subscribers.delete(from);

    if (message.messages.length === 0 && message.ranges.length === 0) return;
    if (core.failWith !== null) {
      from.send(response(ownerId, core.failWith));
      return;
    }

    if (message.messages.length > 0) {
      const key = message.writeKey;
      if (!key || (owner.writeKey && compareBytes(owner.writeKey, key) !== 0)) {
        from.send(response(ownerId, ProtocolErrorCode.WriteKeyError));
        return;
      }
      owner.writeKey ??= key.slice();
      const added = storage.insert(
        ownerBytes,
        message.messages.map((m): StoredChange => ({ timestamp: timestampToBytes(m.timestamp), change: m.change })),
      );
      if (added.length > 0) {
        const news = added.map((a) => ({ timestamp: timestampFromBytes(a.timestamp), change: a.change }));
        for (const peer of owner.subscribers) {
          if (peer !== from) for (const bytes of broadcasts(ownerId, news)) peer.send(bytes);
        }
      }
    }

    if (message.ranges.length === 0) return;
    const builder = createProtocolMessageBuilder(ownerId, { messageType: MessageType.Response });
    const answered = reconcileRanges(storage, message.ranges, builder, ownerBytes);
    if (!answered.ok) from.send(response(ownerId, answered.error));
    else if (answered.value) from.send(builder.unwrap());
  };

  const core: RelayCore = {
    storage,
    failWith: null,
    refused,
    handle: (bytes, from) => {
      let message: ProtocolMessage;
      try {
        message = decodeProtocolMessage(bytes);
        if (message.version !== protocolVersion) throw new Error(`Unsupported version ${message.version}`);
        if (message.messageType !== MessageType.Request) throw new Error("Only requests are accepted");
      } catch (error) {
        refused.push(error as Error);
        return;
      }
      try {
        handleRequest(message, from);
      } catch (error) {
        refused.push(error as Error);
        from.send(response(message.ownerId, ProtocolErrorCode.SyncError));
      }
    },
    disconnect: (peer) => {
      for (const owner of owners.values()) owner.subscribers.delete(peer);
    },
    writeKeyOf: (ownerId) => owners.get(ownerId)?.writeKey ?? null,
    subscriberCount: (ownerId) => owners.get(ownerId)?.subscribers.size ?? 0,
  };
  return core;
};
