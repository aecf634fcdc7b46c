import {
  bytesToHex,
  Counter,
  maxCounter,
  maxMillis,
  Millis,
  writeNodeId,
  type NodeId,
  type Timestamp,
} from "../timestamps/Timestamp";
import { createBuffer, type ByteBuffer } from "./Buffer";
import { decodeVarint, encodeVarint } from "./Encoding";
import { InfiniteUpperBound, type RangeUpperBound } from "./ProtocolTypes";

/**
 * A list of timestamps in non-decreasing millis, written incrementally:
 * count, millis differences, counters as runs, node ids as runs.
 */
export interface TimestampsBlock {
  readonly add: (timestamp: Timestamp) => void;
  /** Counts one final entry that has no data. */
  readonly addInfiniteUpperBound: () => void;
  readonly getCount: () => number;
  readonly getLength: () => number;
  readonly appendTo: (buffer: ByteBuffer) => void;
}

interface Runs<T> {
  readonly buffer: ByteBuffer;
  value: T | undefined;
  length: number;
  start: number;
}

const createRuns = <T>(): Runs<T> => ({ buffer: createBuffer(), value: undefined, length: 0, start: 0 });

/** Extends the current run by writing its value and length again in place, or starts a new one. */
const addToRuns = <T>(runs: Runs<T>, value: T, same: boolean, write: (buffer: ByteBuffer, value: T) => void) => {
  if (runs.length > 0 && same) {
    runs.buffer.truncate(runs.start);
    runs.length++;
  } else {
    runs.start = runs.buffer.getLength();
    runs.value = value;
    runs.length = 1;
  }
  write(runs.buffer, value);
  encodeVarint(runs.buffer, runs.length);
};

const writeNodeIdBytes = (buffer: ByteBuffer, nodeId: string): void => {
  const bytes = new Uint8Array(8);
  writeNodeId(nodeId, bytes, 0);
  buffer.extend(bytes);
};

export const createTimestampsBlock = (): TimestampsBlock => {
  const countBuffer = createBuffer();
  const millisBuffer = createBuffer();
  const counters = createRuns<number>();
  const nodeIds = createRuns<string>();
  let count = 0;
  let lastMillis = 0;

  const setCount = (n: number) => {
    count = n;
    countBuffer.reset();
    encodeVarint(countBuffer, n);
  };
  setCount(0);

  return {
    add: (timestamp) => {
      const delta = timestamp.millis - lastMillis;
      if (!(Number.isSafeInteger(delta) && delta >= 0)) throw new Error("The delta must be NonNegativeInt");
      setCount(count + 1);
      encodeVarint(millisBuffer, delta);
      lastMillis = timestamp.millis;
      addToRuns(counters, timestamp.counter, counters.value === timestamp.counter, encodeVarint);
      addToRuns(nodeIds, timestamp.nodeId, nodeIds.value === timestamp.nodeId, writeNodeIdBytes);
    },
    addInfiniteUpperBound: () => setCount(count + 1),
    getCount: () => count,
    getLength: () =>
      countBuffer.getLength() + millisBuffer.getLength() + counters.buffer.getLength() + nodeIds.buffer.getLength(),
    appendTo: (buffer) => {
      buffer.extend(countBuffer.unwrap());
      buffer.extend(millisBuffer.unwrap());
      buffer.extend(counters.buffer.unwrap());
      buffer.extend(nodeIds.buffer.unwrap());
    },
  };
};

/**
 * What a reader does with an entry that is out of range: by default the
 * block is refused; a reader that takes the rest of the block asks for each
 * such entry (`index`, `reason`) instead, and the entry is read as the
 * greatest valid timestamp not above it.
 */
export type OutOfRange = (index: number, reason: OutOfRangeReason) => void;
export type OutOfRangeReason = "Invalid Millis" | "Invalid Counter" | "Invalid run length";

const refuse: OutOfRange = (_index, reason) => {
  throw new Error(reason);
};

/** The greatest valid counter and node id: where a millisecond's last possible stamp sorts. */
const lastCounter = maxCounter as Counter;
const lastNodeId = "ffffffffffffffff" as NodeId;

const readRuns = <T>(
  buffer: ByteBuffer,
  count: number,
  readValue: (buffer: ByteBuffer) => T,
  outOfRange: OutOfRange,
): T[] => {
  const out: T[] = [];
  while (out.length < count) {
    const value = readValue(buffer);
    let length = decodeVarint(buffer);
    // The bytes still line up: a run that claims too many only fills those left.
    if (length > count - out.length) {
      outOfRange(out.length, "Invalid run length");
      length = count - out.length;
    }
    for (let i = 0; i < length; i++) out.push(value);
  }
  return out;
};

const readEntries = (buffer: ByteBuffer, count: number, outOfRange: OutOfRange): Timestamp[] => {
  const millis: number[] = [];
  let sum = 0;
  for (let i = 0; i < count; i++) {
    sum += decodeVarint(buffer);
    millis.push(sum);
  }
  const counters = readRuns(buffer, count, decodeVarint, outOfRange);
  const nodeIds = readRuns(buffer, count, (b) => bytesToHex(b.shiftN(8)) as NodeId, outOfRange);
  return millis.map((m, i) => {
    const counter = counters[i]!;
    const nodeId = nodeIds[i]!;
    if (!Millis.is(m)) {
      outOfRange(i, "Invalid Millis");
      return { millis: maxMillis, counter: lastCounter, nodeId: lastNodeId };
    }
    if (!Counter.is(counter)) {
      outOfRange(i, "Invalid Counter");
      return { millis: m, counter: lastCounter, nodeId: lastNodeId };
    }
    return { millis: m, counter, nodeId };
  });
};

export const decodeTimestampsBlock = (buffer: ByteBuffer, outOfRange: OutOfRange = refuse): Timestamp[] =>
  readEntries(buffer, decodeVarint(buffer), outOfRange);

/** The bounds of a message's ranges: every entry but the last, which is infinite. */
export const decodeRangeUpperBounds = (buffer: ByteBuffer, outOfRange: OutOfRange = refuse): RangeUpperBound[] => {
  const count = decodeVarint(buffer);
  if (count === 0) return [];
  return [...readEntries(buffer, count - 1, outOfRange), InfiniteUpperBound];
};
