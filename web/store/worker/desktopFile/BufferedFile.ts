/**
 * One open database file as the worker sees it: reads come from a cache of
 * blocks, writes are kept until SQLite syncs the file and then go to the shell
 * as one batch. Only this worker writes these files, so the cache stays true.
 */
import type { DesktopFileTransport } from "./DesktopFileTransport";
import { PageReadAhead } from "./PageReadAhead";
import { applyOps, encodeWriteBatch, type FileOp } from "./WriteBatch";

/**
 * One database page (SQLite's pages here are 8 KiB or smaller). A larger block
 * caches a page's neighbours with it, which a scan of one table rarely needs:
 * the tables' pages lie interleaved in the file. With 64 KiB blocks the
 * library's first read at 8,250 recipes with photos touched 28,000 blocks
 * (1.8 GiB), seven times what the cache holds, so every later read fetched
 * them all again; in 8 KiB blocks the same read is 205 MiB and stays cached.
 * Sequential reads still come in runs of up to 4 MiB.
 */
const blockSize = 8 * 1024;
/**
 * Enough for the whole file of a large library, so a repeated scan stays in
 * memory: 10,000 recipes with long methods make a file of about 190 MiB (19
 * per 1,000), and with 128 MiB cached the first read of them all took 52 s
 * instead of 2 s in the window. The cache never holds more than the file.
 */
const maxCachedBlocks = 32 * 1024; // 256 MiB
/** Largest run of blocks fetched in one request (4 MiB), well under the shell's read limit. */
const maxRunBlocks = 512;
const noCompanions = { pages: [], walked: false };

export class BufferedFile {
  #size: number;
  #pending: FileOp[] = [];
  /** Logical content (the shell's bytes with the pending ops applied), least recently used first. */
  readonly #blocks = new Map<number, Uint8Array>();
  /** Read-ahead: a miss right after the last fetched run doubles the next run, any other starts over. */
  #nextSequential = -1;
  #runBlocks = 1;
  /** For a database file, whose scattered pages come in batches where the transport can fetch several ranges at once. */
  readonly #readAhead: PageReadAhead | undefined;

  /** Told of every block read. */
  readonly #onRead: ((block: number) => void) | undefined;

  constructor(
    private readonly transport: DesktopFileTransport,
    readonly name: string,
    size: number,
    { database = false, onRead }: { readonly database?: boolean; readonly onRead?: (block: number) => void } = {},
  ) {
    this.#size = size;
    this.#readAhead = database && transport.readRanges ? new PageReadAhead(blockSize) : undefined;
    this.#onRead = onRead;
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
      this.#onRead?.(index);
      const block = this.#block(index);
      const from = position - index * blockSize;
      const count = Math.min(blockSize - from, available - done);
      into.set(block.subarray(from, from + count), done);
      done += count;
    }
    return available;
  }

  write(bytes: Uint8Array, offset: number): void {
    if (bytes.length === 0) return;
    const op: FileOp = { kind: "write", offset, bytes: bytes.slice() };
    this.#pending.push(op);
    // Only the cached blocks the bytes fall in change.
    const last = Math.floor((offset + bytes.length - 1) / blockSize);
    for (let index = Math.floor(offset / blockSize); index <= last; index++) {
      const block = this.#blocks.get(index);
      if (block) applyOps(block, index * blockSize, [op]);
    }
    this.#size = Math.max(this.#size, offset + bytes.length);
  }

  truncate(size: number): void {
    const op: FileOp = { kind: "truncate", size };
    this.#pending.push(op);
    for (const [index, block] of this.#blocks) applyOps(block, index * blockSize, [op]);
    this.#size = size;
  }

  /** Fetches the given blocks not yet cached, as few requests as the shell's read limit allows. */
  prefetch(blocks: ReadonlyArray<number>): void {
    if (!this.transport.readRanges) return;
    const lastBlock = Math.ceil(this.#size / blockSize) - 1;
    const wanted = [...new Set(blocks)].filter((block) => block >= 0 && block <= lastBlock && !this.#blocks.has(block)).sort((a, b) => a - b);
    for (let at = 0; at < wanted.length; at += maxRunBlocks) this.#fetchScattered(wanted.slice(at, at + maxRunBlocks), false);
    this.#trim();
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
    const lastBlock = Math.max(index, Math.ceil(this.#size / blockSize) - 1);
    const { pages, walked } = this.#readAhead?.companions(index + 1, (page) => this.#blocks.has(page - 1), maxRunBlocks - 1) ?? noCompanions;
    const companions = pages.map((page) => page - 1).filter((block) => block >= 0 && block <= lastBlock);
    if (companions.length > 0) this.#fetchScattered([index, ...companions], walked);
    else this.#fetchRun(index, lastBlock);
    this.#trim();
    return this.#blocks.get(index)!;
  }

  #trim(): void {
    const overflow = this.#blocks.size - maxCachedBlocks;
    if (overflow <= 0) return;
    // What was just fetched is last in order, so it is never what gets dropped.
    const keys = this.#blocks.keys();
    for (let i = 0; i < overflow; i++) this.#blocks.delete(keys.next().value!);
  }

  /** Fetches `index` and, when it follows on from the last run, the blocks after it. */
  #fetchRun(index: number, lastBlock: number): void {
    this.#runBlocks = index === this.#nextSequential ? Math.min(this.#runBlocks * 2, maxRunBlocks) : 1;
    let count = 1;
    while (count < this.#runBlocks && index + count <= lastBlock && !this.#blocks.has(index + count)) count++;
    const start = index * blockSize;
    const bytes = this.transport.read(this.name, start, count * blockSize);
    for (let i = 0; i < count; i++) this.#keep(index + i, bytes.subarray(i * blockSize, (i + 1) * blockSize), false);
    this.#nextSequential = index + count;
  }

  /** Fetches scattered blocks in one request, adjacent ones as one range; learns of them in the order given. */
  #fetchScattered(indexes: ReadonlyArray<number>, walked: boolean): void {
    const runs: Array<{ first: number; count: number }> = [];
    for (const index of [...indexes].sort((a, b) => a - b)) {
      const last = runs.at(-1);
      if (last && last.first + last.count === index) last.count++;
      else runs.push({ first: index, count: 1 });
    }
    const parts = this.transport.readRanges!(
      this.name,
      runs.map(({ first, count }) => ({ offset: first * blockSize, length: count * blockSize })),
    );
    const fetched = new Map<number, Uint8Array>();
    runs.forEach(({ first, count }, r) => {
      const bytes = parts[r] ?? new Uint8Array(0);
      for (let i = 0; i < count; i++) fetched.set(first + i, bytes.subarray(i * blockSize, (i + 1) * blockSize));
    });
    this.#readAhead?.beginBatch();
    for (const index of indexes) this.#keep(index, fetched.get(index)!, walked);
  }

  /** Caches a fetched block with the kept writes applied. */
  #keep(index: number, fetched: Uint8Array, walked: boolean): void {
    const block = new Uint8Array(blockSize);
    block.set(fetched.subarray(0, blockSize));
    applyOps(block, index * blockSize, this.#pending);
    this.#blocks.set(index, block);
    this.#readAhead?.fetched(index + 1, block, walked);
  }
}
