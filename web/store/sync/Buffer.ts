/** A growable byte array, written at the end and read from the front. */
export interface ByteBuffer {
  readonly getLength: () => number;
  readonly extend: (bytes: Uint8Array | ReadonlyArray<number>) => void;
  /** Removes and returns the first byte. */
  readonly shift: () => number;
  /** Removes and returns the first `n` bytes. */
  readonly shiftN: (n: number) => Uint8Array;
  readonly truncate: (length: number) => void;
  readonly reset: () => void;
  /** The bytes held, as a view: copy them before the buffer changes again. */
  readonly unwrap: () => Uint8Array;
}

const ended = "Buffer parse ended prematurely";

export const createBuffer = (bytes?: Uint8Array | ReadonlyArray<number>): ByteBuffer => {
  let data = bytes === undefined ? new Uint8Array(512) : Uint8Array.from(bytes);
  let start = 0;
  let end = bytes === undefined ? 0 : data.length;

  return {
    getLength: () => end - start,
    extend: (more) => {
      const needed = end + more.length;
      if (needed > data.length) {
        const grown = new Uint8Array(Math.max(data.length * 2, needed));
        grown.set(data.subarray(0, end));
        data = grown;
      }
      data.set(more, end);
      end = needed;
    },
    shift: () => {
      if (start >= end) throw new Error(ended);
      return data[start++]!;
    },
    shiftN: (n) => {
      if (end - start < n) throw new Error(ended);
      const out = data.slice(start, start + n);
      start += n;
      return out;
    },
    truncate: (length) => {
      if (length > end - start) throw new Error("Cannot truncate to a length greater than current");
      end = start + length;
    },
    reset: () => {
      start = 0;
      end = 0;
    },
    unwrap: () => data.subarray(start, end),
  };
};
