// Stand-ins for the shell's file endpoint, shared by the store's tests and benchmarks.
import * as fs from "node:fs";
import type { DesktopFileTransport } from "./desktopFileTransport";

/** An endpoint over one unchanging file: only its reads differ from test to test. */
export const readOnlyTransport = (size: number, read: DesktopFileTransport["read"]): DesktopFileTransport => ({
  read,
  size: () => size,
  exists: () => true,
  write: () => {},
  remove: () => {},
  lock: () => true,
  unlock: () => {},
  reserved: () => false,
});

/** Carries out an encoded write batch on an open file, as the shell does. */
export const applyWriteBatch = (fd: number, batch: Uint8Array): void => {
  const view = new DataView(batch.buffer, batch.byteOffset, batch.byteLength);
  for (let at = 0; at < batch.length; ) {
    const kind = view.getUint8(at);
    const position = Number(view.getBigUint64(at + 1, true));
    const length = view.getUint32(at + 9, true);
    at += 13;
    if (kind === 1) fs.writeSync(fd, batch, at, length, position);
    else fs.ftruncateSync(fd, position);
    at += kind === 1 ? length : 0;
  }
};
