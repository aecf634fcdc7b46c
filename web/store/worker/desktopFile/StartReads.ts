/**
 * The blocks of the database file a start read in its first seconds, kept
 * beside the file for the next start, which fetches them all at once. Reading
 * them as SQLite asks for them was one round trip to the shell for nearly
 * each: some 450 from a start to the first recipe sheet over 1,000 recipes
 * with photos, seconds at a busy machine's 50 ms a round trip. Only which
 * bytes are fetched depends on this, never what a read returns: a stale or
 * damaged list only fetches blocks to no use.
 */
import type { DesktopFileTransport } from "./DesktopFileTransport";
import { encodeWriteBatch } from "./WriteBatch";

/** How long a start's reads are noted: its first screen, the search feed and the first sheet opened. */
export const startReadsMs = 15_000;
/** At most 32 MiB of 8 KiB blocks, the first ones read. */
export const maxStartBlocks = 4096;

export const startReadsFile = (databaseFile: string): string => `${databaseFile}-reads`;

/** [u32 LE count][u32 LE block]... */
export const encodeStartReads = (blocks: ReadonlyArray<number>): Uint8Array => {
  const out = new Uint8Array(4 + 4 * blocks.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, blocks.length, true);
  blocks.forEach((block, i) => view.setUint32(4 + 4 * i, block, true));
  return out;
};

/** The blocks, or none when the bytes are not such a list. */
export const decodeStartReads = (bytes: Uint8Array): number[] => {
  if (bytes.length < 4) return [];
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = view.getUint32(0, true);
  if (count > maxStartBlocks || bytes.length !== 4 + 4 * count) return [];
  return Array.from({ length: count }, (_, i) => view.getUint32(4 + 4 * i, true));
};

/** The list the last start left; none when there is none or it cannot be read. */
export const loadStartReads = (transport: DesktopFileTransport, databaseFile: string): number[] => {
  try {
    return decodeStartReads(transport.read(startReadsFile(databaseFile), 0, 4 + 4 * maxStartBlocks));
  } catch {
    return [];
  }
};

/**
 * Notes the blocks read from now on, and after `ms` writes them, in file
 * order, for the next start. A failed write is left at that: the next start
 * only reads as this one did.
 */
export const noteStartReads = (transport: DesktopFileTransport, databaseFile: string, ms: number): ((block: number) => void) => {
  const read = new Set<number>();
  let noting = true;
  const timer = setTimeout(() => {
    noting = false;
    const list = encodeStartReads([...read].sort((a, b) => a - b));
    try {
      transport.write(startReadsFile(databaseFile), encodeWriteBatch([{ kind: "write", offset: 0, bytes: list }, { kind: "truncate", size: list.length }]));
    } catch {
      // Only a help for the next start.
    }
  }, ms);
  // A test's process need not wait for it.
  (timer as { unref?: () => void }).unref?.();
  return (block) => {
    if (noting && read.size < maxStartBlocks) read.add(block);
  };
};
