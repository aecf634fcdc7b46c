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

// A class rather than closures: messages and changes make many small buffers.
class GrowableBuffer implements ByteBuffer {
  private data: Uint8Array;
  private start = 0;
  private end: number;

  constructor(bytes?: Uint8Array | ReadonlyArray<number>) {
    this.data = bytes === undefined ? new Uint8Array(512) : Uint8Array.from(bytes);
    this.end = bytes === undefined ? 0 : this.data.length;
  }

  getLength(): number {
    return this.end - this.start;
  }

  extend(more: Uint8Array | ReadonlyArray<number>): void {
    const needed = this.end + more.length;
    if (needed > this.data.length) {
      const grown = new Uint8Array(Math.max(this.data.length * 2, needed));
      grown.set(this.data.subarray(0, this.end));
      this.data = grown;
    }
    this.data.set(more, this.end);
    this.end = needed;
  }

  shift(): number {
    if (this.start >= this.end) throw new Error(ended);
    return this.data[this.start++]!;
  }

  shiftN(n: number): Uint8Array {
    if (this.end - this.start < n) throw new Error(ended);
    const out = this.data.slice(this.start, this.start + n);
    this.start += n;
    return out;
  }

  truncate(length: number): void {
    if (length > this.end - this.start) throw new Error("Cannot truncate to a length greater than current");
    this.end = this.start + length;
  }

  reset(): void {
    this.start = 0;
    this.end = 0;
  }

  unwrap(): Uint8Array {
    return this.data.subarray(this.start, this.end);
  }
}

export const createBuffer = (bytes?: Uint8Array | ReadonlyArray<number>): ByteBuffer => new GrowableBuffer(bytes);
