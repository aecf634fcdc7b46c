import type { Id } from "../types/id";
import type { OwnerId, OwnerWriteKey } from "../types/ownerTypes";
import type { Timestamp } from "../timestamps/timestamp";
import { createBuffer } from "./buffer";
import { encodeBytes, encodeId, encodeVarint } from "./encoding";
import {
  InfiniteUpperBound,
  MessageType,
  ProtocolErrorCode,
  protocolVersion,
  RangeType,
  SubscriptionFlag,
  type EncryptedDbChangeMessage,
  type FingerprintRange,
  type RangeUpperBound,
  type SkipRange,
} from "./protocolTypes";
import { createTimestampsBlock, type TimestampsBlock } from "./timestampsBlock";

export const defaultTotalMaxSize = 1_000_000;
const defaultRangesMaxSize = 30_000;

/** Fixed reserves that keep a message under its limits without measuring twice. */
export const messageReserves = {
  timestamp: 30,
  dbChangeLength: 8,
  remainingRange: 22,
  splitRange: 800,
  timestampsRange: 50,
} as const;

const changeReserve = messageReserves.timestamp + messageReserves.dbChangeLength + messageReserves.remainingRange;

interface ProtocolMessageBuilderOptions {
  readonly messageType: MessageType;
  readonly totalMaxSize?: number;
  readonly rangesMaxSize?: number;
  /** Request only: the owner's write key; without it the write-key flag is 0. */
  readonly writeKey?: OwnerWriteKey;
  /** Request only. */
  readonly subscriptionFlag?: SubscriptionFlag;
  /** Response only. */
  readonly errorCode?: ProtocolErrorCode;
}

/** A `Timestamps` range whose list is given as a list or as a block being collected. */
interface TimestampsRangeToWrite {
  readonly type: typeof RangeType.Timestamps;
  readonly upperBound: RangeUpperBound;
  readonly timestamps: ReadonlyArray<Timestamp> | TimestampsBlock;
}

export type RangeToWrite = SkipRange | FingerprintRange | TimestampsRangeToWrite;

export interface ProtocolMessageBuilder {
  readonly getSize: () => number;
  readonly canAddMessage: (message: EncryptedDbChangeMessage) => boolean;
  readonly addMessage: (message: EncryptedDbChangeMessage) => void;
  readonly canSplitRange: () => boolean;
  readonly canAddTimestampsRangeAndMessage: (block: TimestampsBlock, change?: Uint8Array | null) => boolean;
  readonly addRange: (range: RangeToWrite) => void;
  readonly unwrap: () => Uint8Array;
}

const toBlock = (timestamps: ReadonlyArray<Timestamp> | TimestampsBlock): TimestampsBlock => {
  if (!Array.isArray(timestamps)) return timestamps as TimestampsBlock;
  const block = createTimestampsBlock();
  for (const timestamp of timestamps as ReadonlyArray<Timestamp>) block.add(timestamp);
  return block;
};

/** Writes one message for one owner while keeping it under its size limits. */
export const createProtocolMessageBuilder = (
  ownerId: OwnerId | Id,
  options: ProtocolMessageBuilderOptions,
): ProtocolMessageBuilder => {
  const totalMaxSize = options.totalMaxSize ?? defaultTotalMaxSize;
  const rangesMaxSize = options.rangesMaxSize ?? defaultRangesMaxSize;

  const header = createBuffer();
  encodeVarint(header, protocolVersion);
  encodeId(header, ownerId);
  header.extend([options.messageType]);
  if (options.messageType === MessageType.Request) {
    if (options.writeKey === undefined) header.extend([0]);
    else {
      header.extend([1]);
      header.extend(options.writeKey);
    }
    header.extend([options.subscriptionFlag ?? SubscriptionFlag.None]);
  } else if (options.messageType === MessageType.Response) {
    header.extend([options.errorCode ?? ProtocolErrorCode.NoError]);
  }

  const changeTimestamps = createTimestampsBlock();
  const changeBodies = createBuffer();
  const rangeBounds = createTimestampsBlock();
  const rangeTypes = createBuffer();
  const rangePayloads = createBuffer();
  let rangeCount = 0;
  let closed = false;

  const headerAndChangesSize = () => header.getLength() + changeTimestamps.getLength() + changeBodies.getLength();
  const rangesSize = () =>
    rangeCount === 0
      ? 0
      : rangeBounds.getLength() + rangeTypes.getLength() + rangePayloads.getLength() + messageReserves.remainingRange;
  const getSize = () => headerAndChangesSize() + rangesSize();

  return {
    getSize,
    canAddMessage: (message) => getSize() + changeReserve + message.change.length <= totalMaxSize,
    addMessage: (message) => {
      changeTimestamps.add(message.timestamp);
      encodeBytes(changeBodies, message.change);
      if (getSize() > totalMaxSize) throw new Error("the message is too big");
    },
    canSplitRange: () => rangesSize() + messageReserves.splitRange <= rangesMaxSize,
    canAddTimestampsRangeAndMessage: (block, change) => {
      const ranges = rangesSize() + block.getLength() + messageReserves.timestampsRange;
      if (ranges > rangesMaxSize) return false;
      return change == null || headerAndChangesSize() + ranges + changeReserve + change.length <= totalMaxSize;
    },
    addRange: (range) => {
      if (closed) throw new Error("Cannot add a range after an InfiniteUpperBound range");
      if (range.upperBound === InfiniteUpperBound) {
        rangeBounds.addInfiniteUpperBound();
        closed = true;
      } else rangeBounds.add(range.upperBound);
      rangeCount++;
      encodeVarint(rangeTypes, range.type);
      switch (range.type) {
        case RangeType.Skip:
          break;
        case RangeType.Fingerprint:
          rangePayloads.extend(range.fingerprint);
          break;
        case RangeType.Timestamps:
          toBlock(range.timestamps).appendTo(rangePayloads);
          break;
      }
      if (getSize() > totalMaxSize) throw new Error(`the range ${range.type} is too big`);
    },
    unwrap: () => {
      if (rangeCount > 0 && !closed) throw new Error("The last range's upperBound must be InfiniteUpperBound");
      const out = createBuffer();
      out.extend(header.unwrap());
      changeTimestamps.appendTo(out);
      out.extend(changeBodies.unwrap());
      if (rangeCount > 0) {
        rangeBounds.appendTo(out);
        out.extend(rangeTypes.unwrap());
        out.extend(rangePayloads.unwrap());
      }
      return out.unwrap().slice();
    },
  };
};
