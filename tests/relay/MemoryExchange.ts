/**
 * Drives whole exchanges between a client and the relay core in memory,
 * without sockets or SQL: the client's changes are opaque bytes kept in a
 * second memory storage. Used by the reconciliation tests and the benchmark.
 */
import { createBuffer } from "../../web/store/sync/Buffer";
import { decodeId, decodeVarint } from "../../web/store/sync/Encoding";
import { decodeChanges, decodeErrorCode, decodeMessageType, decodeRequestHeader } from "../../web/store/sync/ProtocolMessage";
import { MessageType, SubscriptionFlag } from "../../web/store/sync/ProtocolTypes";
import {
  createSyncRequest,
  readProtocolMessage,
  type ProtocolStorage,
  type ReadProtocolMessageError,
} from "../../web/store/sync/SyncProtocol";
import { ok } from "../../web/store/types/Result";
import type { OwnerId, OwnerWriteKey } from "../../web/store/types/OwnerTypes";
import { timestampToBytes, type Counter, type Millis, type NodeId, type Timestamp } from "../../web/store/timestamps/Timestamp";
import { createMemoryTimestampStorage, type MemoryTimestampStorage, type StoredChange } from "./MemoryTimestampStorage";
import type { RelayCore, RelayPeer } from "./RelayCore";

export type MemoryClient = ProtocolStorage & { readonly memory: MemoryTimestampStorage };

/** A client whose received changes go straight into a memory storage. */
export const createMemoryClient = (memory: MemoryTimestampStorage = createMemoryTimestampStorage()): MemoryClient => ({
  ...memory,
  memory,
  writeMessages: (owner, messages) => {
    memory.insert(
      owner,
      messages.map((m) => ({ timestamp: timestampToBytes(m.timestamp), change: m.change })),
    );
    return Promise.resolve(ok());
  },
});

/** The number of bytes after a message's changes: its ranges part. */
export const rangesPartSize = (bytes: Uint8Array): number => {
  const buffer = createBuffer(bytes);
  decodeVarint(buffer);
  decodeId(buffer);
  const type = decodeMessageType(buffer);
  if (type === MessageType.Request) decodeRequestHeader(buffer);
  if (type === MessageType.Response) decodeErrorCode(buffer);
  decodeChanges(buffer);
  return buffer.getLength();
};

export interface ExchangeFigures {
  /** Messages from the client that the relay answered or that carried something, counted as round trips. */
  roundTrips: number;
  messages: number;
  bytes: number;
  largestMessage: number;
  largestRanges: number;
  errors: ReadProtocolMessageError[];
}

/**
 * Runs one exchange from the client's opening request until neither side has
 * anything to add. `first` replaces the opening request when given.
 */
export const runExchange = async (
  client: ProtocolStorage,
  relay: RelayCore,
  ownerId: OwnerId,
  writeKey: OwnerWriteKey | null,
  first?: Uint8Array,
): Promise<ExchangeFigures> => {
  const figures: ExchangeFigures = { roundTrips: 0, messages: 0, bytes: 0, largestMessage: 0, largestRanges: 0, errors: [] };
  const count = (bytes: Uint8Array) => {
    figures.messages++;
    figures.bytes += bytes.length;
    figures.largestMessage = Math.max(figures.largestMessage, bytes.length);
    figures.largestRanges = Math.max(figures.largestRanges, rangesPartSize(bytes));
  };

  let outgoing: Uint8Array | null = first ?? createSyncRequest(client, ownerId, SubscriptionFlag.None);
  while (outgoing) {
    const answers: Uint8Array[] = [];
    const peer: RelayPeer = { send: (bytes) => answers.push(bytes) };
    count(outgoing);
    relay.handle(outgoing, peer);
    figures.roundTrips++;
    outgoing = null;
    for (const answer of answers) {
      count(answer);
      const read = await readProtocolMessage(client, answer, () => writeKey);
      if (!read.ok) figures.errors.push(read.error);
      else {
        if (read.value.invalid) figures.errors.push(read.value.invalid);
        if (read.value.type === "response") outgoing = read.value.message;
      }
    }
  }
  return figures;
};

/** Deterministic pseudo-random numbers for repeatable sets. */
export const seededRandom = (seed: number) => () => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};

export const makeTimestamp = (millis: number, counter = 0, nodeId = "0123456789abcdef"): Timestamp => ({
  millis: millis as Millis,
  counter: counter as Counter,
  nodeId: nodeId as NodeId,
});

/** `count` distinct timestamps spread over a year, ascending. */
export const randomTimestamps = (count: number, random: () => number): Timestamp[] => {
  const seen = new Set<number>();
  while (seen.size < count) seen.add(1_700_000_000_000 + Math.floor(random() * 31_536_000_000));
  return [...seen].sort((a, b) => a - b).map((millis) => makeTimestamp(millis, Math.floor(random() * 3)));
};

/** A stand-in encrypted change: the bytes only need to travel and come back equal. */
export const fakeChange = (timestamp: Timestamp, size = 40): StoredChange => {
  const change = new Uint8Array(size);
  change.set(timestampToBytes(timestamp).subarray(0, Math.min(16, size)));
  return { timestamp: timestampToBytes(timestamp), change };
};
