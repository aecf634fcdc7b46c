import { decodeBase64Url, encodeBase64Url } from "../types/base64Url";
import type { Id, IdBytes } from "../types/id";
import type { ByteBuffer } from "./buffer";

const maxSafe = Number.MAX_SAFE_INTEGER;

/** Unsigned varint: 7-bit groups, least significant first, high bit on all but the last byte. */
export const encodeVarint = (buffer: ByteBuffer, value: number): void => {
  if (!Number.isSafeInteger(value) || value < 0) throw new Error("Invalid NonNegativeInt");
  buffer.extend(varintBytes(value));
};

const varintBytes = (value: number): number[] => {
  const out: number[] = [];
  // Arithmetic, not bitwise: values reach 2^53 − 1.
  while (value >= 0x80) {
    out.push((value % 0x80) + 0x80);
    value = Math.floor(value / 0x80);
  }
  out.push(value);
  return out;
};

/** The most bytes a varint of at most 2^53 − 1 takes. */
const maxVarintLength = 8;

/**
 * Reads at most 8 bytes. Fails on a value above 2^53 − 1 and on an eighth
 * byte that still says more follows: no writer makes one, and reading it as
 * a value would let a longer number pass for a small one.
 */
export const decodeVarint = (buffer: ByteBuffer): number => {
  let value = 0;
  let factor = 1;
  for (let i = 0; i < maxVarintLength; i++) {
    const byte = buffer.shift();
    value += (byte & 0x7f) * factor;
    factor *= 0x80;
    if (byte < 0x80) {
      if (value > maxSafe) break;
      return value;
    }
  }
  throw new Error("Invalid NonNegativeInt");
};

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export const encodeText = (buffer: ByteBuffer, text: string): void => encodeBytes(buffer, encoder.encode(text));

/** Invalid UTF-8 comes back with replacement characters. */
export const decodeText = (buffer: ByteBuffer): string => decoder.decode(decodeBytes(buffer));

/** Bytes preceded by their count. */
export const encodeBytes = (buffer: ByteBuffer, bytes: Uint8Array): void => {
  encodeVarint(buffer, bytes.length);
  buffer.extend(bytes);
};

export const decodeBytes = (buffer: ByteBuffer): Uint8Array => buffer.shiftN(decodeVarint(buffer));

/** An id travels as its 16 raw bytes. */
export const encodeId = (buffer: ByteBuffer, id: Id): void => {
  const bytes = decodeBase64Url(id);
  if (bytes === null || bytes.length !== 16) throw new Error("Invalid Id");
  buffer.extend(bytes as IdBytes);
};

export const decodeId = (buffer: ByteBuffer): Id => encodeBase64Url(buffer.shiftN(16)) as Id;
