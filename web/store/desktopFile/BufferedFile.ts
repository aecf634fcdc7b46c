/**
 * One open database file as the worker sees it: reads come from a cache of
 * blocks, writes are kept until SQLite syncs the file and then go to the shell
 * as one batch. Only this worker writes these files, so the cache stays true.
 */
import type { DesktopFileTransport } from "./DesktopFileTransport";
import { applyOps, encodeWriteBatch, type FileOp } from "./WriteBatch";

const blockSize = 64 * 1024;
const maxCachedBlocks = 512; // 32 MiB

export class BufferedFile {
  #size: number;
  #pending: FileOp[] = [];
  /** Logical content (the shell's bytes with the pending ops applied), least recently used first. */
  readonly #blocks = new Map<number, Uint8Array>();

  constructor(
    private readonly transport: DesktopFileTransport,
    readonly name: string,
    size: number,
  ) {
    this.#size = size;
  }

  get size(): number {
    return this.#size;
  }

  get hasPending(): boolean {
    return this.#pending.length > 0;
  }

  /** Copies bytes at `offset` into `into`; returns how many exist (short at the end). */
  read(into: Uint8Array, offset: number): number {
    const available = Math.max(0, Math.min(into.length, this.#size - offset));
    let done = 0;
    while (done < available) {
      const position = offset + done;
      const index = Math.floor(position / blockSize);
      const block = this.#block(index);
      const from = position - index * blockSize;
      const count = Math.min(blockSize - from, available - done);
      into.set(block.subarray(from, from + count), done);
      done += count;
    }
    return available;
  }

  write(bytes: Uint8Array, offset: number): void {
    const op: FileOp = { kind: "write", offset, bytes: bytes.slice() };
    this.#pending.push(op);
    for (const [index, block] of this.#blocks) applyOps(block, index * blockSize, [op]);
    this.#size = Math.max(this.#size, offset + bytes.length);
  }

  truncate(size: number): void {
    const op: FileOp = { kind: "truncate", size };
    this.#pending.push(op);
    for (const [index, block] of this.#blocks) applyOps(block, index * blockSize, [op]);
    this.#size = size;
  }

  /** Sends the kept writes; the shell answers once they are on disk. */
  flush(): void {
    if (this.#pending.length === 0) return;
    this.transport.write(this.name, encodeWriteBatch(this.#pending));
    this.#pending = [];
  }

  #block(index: number): Uint8Array {
    const cached = this.#blocks.get(index);
    if (cached) {
      this.#blocks.delete(index);
      this.#blocks.set(index, cached);
      return cached;
    }
    const block = new Uint8Array(blockSize);
    block.set(this.transport.read(this.name, index * blockSize, blockSize));
    applyOps(block, index * blockSize, this.#pending);
    this.#blocks.set(index, block);
    if (this.#blocks.size > maxCachedBlocks) this.#blocks.delete(this.#blocks.keys().next().value!);
    return block;
  }
}
