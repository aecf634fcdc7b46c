import { brand } from "./brand";
import * as Base from "./baseTypes";
import { check, type InferType, type TypeErrorRecord } from "./type";

const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const lookup = new Int16Array(128).fill(-1);
for (let i = 0; i < alphabet.length; i++) lookup[alphabet.charCodeAt(i)] = i;

/** URL-safe base64 without "=" fill characters. */
export const encodeBase64Url = (bytes: Uint8Array): string => {
  let out = "";
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out += alphabet[n >> 18]! + alphabet[(n >> 12) & 63]! + alphabet[(n >> 6) & 63]! + alphabet[n & 63]!;
  }
  const rest = bytes.length - i;
  if (rest === 1) {
    const n = bytes[i]! << 16;
    out += alphabet[n >> 18]! + alphabet[(n >> 12) & 63]!;
  } else if (rest === 2) {
    const n = (bytes[i]! << 16) | (bytes[i + 1]! << 8);
    out += alphabet[n >> 18]! + alphabet[(n >> 12) & 63]! + alphabet[(n >> 6) & 63]!;
  }
  return out;
};

/** The bytes of unpadded URL-safe base64, or null for text outside the alphabet. */
export const decodeBase64Url = (text: string): Uint8Array | null => {
  if (text.length % 4 === 1) return null;
  const out = new Uint8Array(Math.floor((text.length * 3) / 4));
  let bits = 0;
  let bitCount = 0;
  let o = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const sextet = code < 128 ? lookup[code]! : -1;
    if (sextet < 0) return null;
    bits = ((bits << 6) | sextet) & 0xffffff;
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out[o++] = (bits >> bitCount) & 0xff;
    }
  }
  return out;
};

/** Canonical: decoding and encoding again gives the same text. */
export const isCanonicalBase64Url = (text: string): boolean => {
  const bytes = decodeBase64Url(text);
  return bytes !== null && encodeBase64Url(bytes) === text;
};

export const Base64Url = brand("Base64Url", Base.String, (value) =>
  check<string, TypeErrorRecord<"Base64Url">>(isCanonicalBase64Url(value), value, () => ({
    type: "Base64Url",
    value,
  })),
);
export type Base64Url = InferType<typeof Base64Url>;
