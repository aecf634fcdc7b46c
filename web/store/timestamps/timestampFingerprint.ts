/**
 * Fingerprints of timestamps for range reconciliation: the first 12 bytes of
 * SHA-256 over the 16 timestamp bytes, combined by XOR. In SQL a fingerprint
 * is two 48-bit integers; JavaScript's bitwise operators would cut those to
 * 32 bits, so the halves are converted with arithmetic and XOR works on bytes.
 */
import { sha256 } from "@noble/hashes/sha2.js";
import { fingerprintSize, type Fingerprint } from "./timestampRanges";
import type { TimestampBytes } from "./timestamp";

/** A fingerprint as stored: two unsigned 48-bit halves. */
export interface FingerprintHalves {
  readonly h1: number;
  readonly h2: number;
}

export const emptyFingerprint = (): Fingerprint => new Uint8Array(fingerprintSize) as Fingerprint;

export const timestampFingerprint = (timestampBytes: TimestampBytes): Fingerprint =>
  sha256(timestampBytes).slice(0, fingerprintSize) as Fingerprint;

export const xorFingerprints = (a: Fingerprint, b: Fingerprint): Fingerprint => {
  const result = new Uint8Array(fingerprintSize);
  for (let index = 0; index < fingerprintSize; index++) result[index] = a[index]! ^ b[index]!;
  return result as Fingerprint;
};

const readUint48 = (bytes: Uint8Array, offset: number): number => {
  let value = 0;
  for (let index = 0; index < 6; index++) value = value * 256 + bytes[offset + index]!;
  return value;
};

const writeUint48 = (bytes: Uint8Array, offset: number, value: number): void => {
  let rest = value;
  for (let index = 5; index >= 0; index--) {
    bytes[offset + index] = rest % 256;
    rest = Math.floor(rest / 256);
  }
};

export const fingerprintToHalves = (fingerprint: Fingerprint): FingerprintHalves => ({
  h1: readUint48(fingerprint, 0),
  h2: readUint48(fingerprint, 6),
});

export const fingerprintFromHalves = ({ h1, h2 }: FingerprintHalves): Fingerprint => {
  const fingerprint = new Uint8Array(fingerprintSize);
  writeUint48(fingerprint, 0, h1);
  writeUint48(fingerprint, 6, h2);
  return fingerprint as Fingerprint;
};
