import { Gunzip } from "fflate";
import { entryTooLarge, maxEntryBytes } from "./archiveLimits";

const utf8 = new TextDecoder("utf-8");

/** The size a gzip stream says it unpacks to (its last four bytes); 0 for what is not gzip. */
export const gzipDeclaredSize = (bytes: Uint8Array): number => {
  const n = bytes.length;
  if (n < 18 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return 0;
  return readUint32(bytes, n - 4);
};

const readUint32 = (bytes: Uint8Array, at: number): number =>
  (bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16) | (bytes[at + 3]! << 24)) >>> 0;

/** A gzip stream cut short or corrupted: its text cannot be trusted, whatever size it claims. */
const damagedEntry = () => new Error("the entry is damaged and cannot be unpacked");

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

const crc32 = (chunks: readonly Uint8Array[]): number => {
  let crc = 0xffffffff;
  for (const chunk of chunks) for (let i = 0; i < chunk.length; i++) crc = crcTable[(crc ^ chunk[i]!) & 0xff]! ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
};

// Small steps keep what one step may unpack (about a thousand times its size) far below the cap.
const stepBytes = 4096;

const isFlateError = (error: unknown): boolean => typeof (error as { code?: unknown })?.code === "number";

/**
 * Gzip bytes unpacked, never past `maxEntryBytes` whatever the trailer claims. A stream
 * that ends early, breaks off or disagrees with its own checksum is damaged; one that
 * really unpacks past the cap is too large. `meter` hears of every unpacked chunk.
 */
const gunzip = (bytes: Uint8Array, meter?: (unpacked: number) => void): Uint8Array => {
  if (bytes.length < 3 || bytes[0] !== 0x1f || bytes[1] !== 0x8b || bytes[2] !== 8) throw new Error("invalid gzip data");
  const chunks: Uint8Array[] = [];
  let total = 0;
  const stream = new Gunzip((chunk) => {
    total += chunk.length;
    if (total > maxEntryBytes) throw entryTooLarge();
    meter?.(chunk.length);
    chunks.push(chunk);
  });
  try {
    for (let at = 0; at < bytes.length; at += stepBytes) {
      stream.push(bytes.subarray(at, at + stepBytes), at + stepBytes >= bytes.length);
    }
  } catch (error) {
    if (isFlateError(error)) throw damagedEntry();
    throw error;
  }
  const n = bytes.length;
  if (n < 18 || readUint32(bytes, n - 4) !== total >>> 0 || readUint32(bytes, n - 8) !== crc32(chunks)) {
    throw damagedEntry();
  }
  const out = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    out.set(chunk, offset);
    offset += chunk.length;
  }
  return out;
};

/** Gzip bytes as UTF-8 text (bad sequences become U+FFFD). */
export const gunzipToText = (bytes: Uint8Array, meter?: (unpacked: number) => void): string =>
  utf8.decode(gunzip(bytes, meter));
