import { gunzipSync } from "fflate";
import { entryTooLarge, maxEntryBytes } from "./archiveLimits";

const utf8 = new TextDecoder("utf-8");

/** The size a gzip stream says it unpacks to (its last four bytes); 0 for what is not gzip. */
export const gzipDeclaredSize = (bytes: Uint8Array): number => {
  const n = bytes.length;
  if (n < 18 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return 0;
  return (bytes[n - 4]! | (bytes[n - 3]! << 8) | (bytes[n - 2]! << 16) | (bytes[n - 1]! << 24)) >>> 0;
};

/**
 * Gzip bytes as UTF-8 text (bad sequences become U+FFFD). The output buffer is sized
 * from the declared length and never grows, so a lying stream cannot take more memory
 * than the cap checked here.
 */
export const gunzipToText = (bytes: Uint8Array): string => {
  if (gzipDeclaredSize(bytes) > maxEntryBytes) throw entryTooLarge();
  return utf8.decode(gunzipSync(bytes));
};
