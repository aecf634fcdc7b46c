/**
 * The worker's side of the relay exchange: the requests it starts with and
 * the handling of every message the relay sends.
 */
import { idToIdBytes, type Id } from "../types/Id";
import type { OwnerEncryptionKey, OwnerId, OwnerWriteKey } from "../types/OwnerTypes";
import type { RandomBytes } from "../types/Random";
import { err, ok, type Result } from "../types/Result";
import { createBuffer } from "./Buffer";
import { encryptChange, type DbChangeMessage } from "./ChangeEncryption";
import { decodeId, decodeVarint } from "./Encoding";
import { decodeErrorCode, decodeMessageType, readChanges, readRanges } from "./ProtocolMessage";
import { createProtocolMessageBuilder } from "./ProtocolMessageBuilder";
import {
  fingerprintSize,
  InfiniteUpperBound,
  MessageType,
  ProtocolErrorCode,
  protocolInvalidDataError,
  protocolVersion,
  RangeType,
  SubscriptionFlag,
  type Fingerprint,
  type ProtocolInvalidDataError,
  type ReceivedChange,
} from "./ProtocolTypes";
import { answerRanges, writeSubRanges, type ReconciliationStorage } from "./RangeReconciliation";
import type { SymmetricCrypto } from "./SymmetricCrypto";

export interface ProtocolVersionError {
  readonly type: "ProtocolVersionError";
  readonly version: number;
  /** True when this side speaks the older version. */
  readonly isInitiator: boolean;
  readonly ownerId: Id;
}

export interface ProtocolWriteKeyError {
  readonly type: "ProtocolWriteKeyError";
  readonly ownerId: Id;
}

export interface ProtocolWriteError {
  readonly type: "ProtocolWriteError";
  readonly ownerId: Id;
}

export interface ProtocolQuotaError {
  readonly type: "ProtocolQuotaError";
  readonly ownerId: Id;
}

export interface ProtocolSyncError {
  readonly type: "ProtocolSyncError";
  readonly ownerId: Id;
}

export type ProtocolRelayError = ProtocolWriteKeyError | ProtocolWriteError | ProtocolQuotaError | ProtocolSyncError;

export type ReadProtocolMessageError = ProtocolVersionError | ProtocolRelayError | ProtocolInvalidDataError;

type ReadProtocolMessageOutcome =
  /** The owner's exchange ended without agreement, or the message needed no answer. */
  | { readonly type: "no-response"; readonly ownerId: Id }
  /** The relay's ranges needed no answer: the exchange ended in agreement. */
  | { readonly type: "settled"; readonly ownerId: Id }
  | { readonly type: "broadcast" }
  /**
   * The exchange goes on with `message`; `holdsLocal` says whether the
   * relay's ranges showed that it holds every local change already.
   */
  | { readonly type: "response"; readonly ownerId: Id; readonly message: Uint8Array; readonly holdsLocal: boolean };

/** What handling a message did, and `invalid`: the part of it that could not be read, if any. */
type ReadProtocolMessageResult = ReadProtocolMessageOutcome & { readonly invalid?: ProtocolInvalidDataError };

/** The storage the exchange works on: the timestamp index, and reading and writing changes. */
export interface ProtocolStorage extends ReconciliationStorage {
  /** Decrypts and applies received changes; reports its own failures. */
  readonly writeMessages: (
    owner: Uint8Array,
    messages: ReadonlyArray<ReceivedChange>,
  ) => Promise<Result<void, unknown>>;
}

/** A synced owner as the exchange needs it. */
export interface SyncOwnerKeys {
  readonly id: OwnerId;
  readonly encryptionKey: OwnerEncryptionKey;
  readonly writeKey?: OwnerWriteKey;
}

/**
 * The first message for an owner on a connection: no changes, and the
 * description of every local timestamp. Null when the index cannot be read.
 */
export const createSyncRequest = (
  storage: ReconciliationStorage,
  ownerId: OwnerId,
  subscriptionFlag: SubscriptionFlag,
): Uint8Array | null => {
  const owner = idToIdBytes(ownerId);
  const size = storage.getSize(owner);
  if (size === null) return null;
  const builder = createProtocolMessageBuilder(ownerId, { messageType: MessageType.Request, subscriptionFlag });
  if (!writeSubRanges(storage, builder, owner, 0, size, InfiniteUpperBound)) return null;
  return builder.unwrap();
};

export const createUnsubscribeRequest = (ownerId: OwnerId): Uint8Array =>
  createProtocolMessageBuilder(ownerId, {
    messageType: MessageType.Request,
    subscriptionFlag: SubscriptionFlag.Unsubscribe,
  }).unwrap();

/**
 * New local changes, encrypted, as many as fit. When some do not, a random
 * fingerprint makes the relay answer with ranges, and the rest follow by
 * reconciliation: they are already in the local history and index.
 */
export const createChangesRequest = (
  deps: { readonly crypto: SymmetricCrypto; readonly randomBytes: RandomBytes },
  owner: SyncOwnerKeys & { readonly writeKey: OwnerWriteKey },
  changes: ReadonlyArray<DbChangeMessage>,
): Uint8Array => {
  const builder = createProtocolMessageBuilder(owner.id, {
    messageType: MessageType.Request,
    writeKey: owner.writeKey,
  });
  for (const change of changes) {
    const message = { timestamp: change.timestamp, change: encryptChange(deps.crypto, change, owner.encryptionKey) };
    if (!builder.canAddMessage(message)) {
      builder.addRange({
        type: RangeType.Fingerprint,
        upperBound: InfiniteUpperBound,
        fingerprint: deps.randomBytes.create(fingerprintSize) as Fingerprint,
      });
      break;
    }
    builder.addMessage(message);
  }
  return builder.unwrap();
};

/**
 * A request that any relay answers, with the description of everything it
 * holds for the owner: its one range has a random fingerprint, which cannot
 * match. The answer starts an exchange like any other, so it both shows that
 * the relay is listening and brings over whatever it lacks.
 */
export const createProbeRequest = (randomBytes: RandomBytes, ownerId: OwnerId): Uint8Array => {
  const builder = createProtocolMessageBuilder(ownerId, { messageType: MessageType.Request });
  builder.addRange({
    type: RangeType.Fingerprint,
    upperBound: InfiniteUpperBound,
    fingerprint: randomBytes.create(fingerprintSize) as Fingerprint,
  });
  return builder.unwrap();
};

const relayErrors = {
  [ProtocolErrorCode.WriteKeyError]: "ProtocolWriteKeyError",
  [ProtocolErrorCode.WriteError]: "ProtocolWriteError",
  [ProtocolErrorCode.QuotaError]: "ProtocolQuotaError",
  [ProtocolErrorCode.SyncError]: "ProtocolSyncError",
} as const;


/**
 * Handles one message from the relay: stores the changes it carries and,
 * when it has ranges, answers them. The worker never answers a broadcast,
 * never sends a response, and never tells the relay about its own failures.
 *
 * What cannot be read fails alone where the bytes allow it. A header that
 * cannot be read refuses the whole message: the version, type and error
 * code say how to read the rest. A change is refused by itself (its
 * timestamp out of range here, or its body by the storage); when the change
 * part breaks off, the changes before the break are still stored, but
 * nothing after it can be found. When the ranges break off, those read are
 * answered and the rest of the timestamps is described again as unsettled.
 */
export const readProtocolMessage = async (
  storage: ProtocolStorage,
  bytes: Uint8Array,
  getWriteKey: (ownerId: Id) => OwnerWriteKey | null,
): Promise<Result<ReadProtocolMessageResult, ReadProtocolMessageError>> => {
  try {
    const buffer = createBuffer(bytes);
    const version = decodeVarint(buffer);
    const ownerId = decodeId(buffer);
    if (version !== protocolVersion) {
      return err({ type: "ProtocolVersionError", version, isInitiator: protocolVersion < version, ownerId });
    }
    const messageType = decodeMessageType(buffer);
    if (messageType !== MessageType.Response && messageType !== MessageType.Broadcast) {
      throw new Error("Invalid MessageType");
    }
    if (messageType === MessageType.Response) {
      const code = decodeErrorCode(buffer);
      if (code !== ProtocolErrorCode.NoError) return err({ type: relayErrors[code], ownerId });
    }

    const owner = idToIdBytes(ownerId);
    const noResponse = { type: "no-response", ownerId } as const;
    const read = readChanges(buffer);
    const brokenChanges = read.fault === null ? {} : { invalid: protocolInvalidDataError(bytes, read.fault) };
    if (read.changes.length > 0) {
      const written = await storage.writeMessages(owner, read.changes);
      if (!written.ok) return ok({ ...noResponse, ...brokenChanges });
    }
    if (read.fault !== null) return ok({ ...noResponse, ...brokenChanges });

    const writeKey = getWriteKey(ownerId);
    if (!writeKey) return ok(noResponse);
    if (messageType === MessageType.Broadcast) return ok({ type: "broadcast" });

    const { ranges, fault } = readRanges(buffer);
    const brokenRanges = fault === null ? {} : { invalid: protocolInvalidDataError(bytes, fault) };
    if (ranges.length === 0 && fault === null) return ok(noResponse);

    const answer = createProtocolMessageBuilder(ownerId, { messageType: MessageType.Request, writeKey });
    const reconciled = answerRanges(storage, ranges, answer, owner, fault !== null);
    if (!reconciled.ok) return ok({ ...noResponse, ...brokenRanges });
    if (!reconciled.value.answered) return ok({ type: "settled", ownerId, ...brokenRanges });
    return ok({
      type: "response",
      ownerId,
      message: answer.unwrap(),
      holdsLocal: reconciled.value.holdsLocal,
      ...brokenRanges,
    });
  } catch (error) {
    return err(protocolInvalidDataError(bytes, error));
  }
};
