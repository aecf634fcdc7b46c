/**
 * A SQLite VFS over the desktop shell's file endpoint, for web views whose
 * origin-private files offer no synchronous access. Files are "<store>/<file>";
 * nameless temporary files stay in memory.
 */
import type { Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import { BufferedFile } from "./BufferedFile";
import type { DesktopFileTransport } from "./DesktopFileTransport";
import { loadStartReads, noteStartReads } from "./StartReads";
import { type Int64, type Pointer, vfsApi } from "./SqliteVfsApi";

const desktopFileVfsName = "morvel-desktop-file";

/** SQLite's lock levels. */
const lockReserved = 2;
const lockPending = 3;
const lockExclusive = 4;

const safeName = /^[A-Za-z0-9._-]+$/;

/** "<store>/<file>" with both parts of letters, digits, ".", "_" and "-". */
export const isDesktopFilePath = (path: string): boolean => {
  const parts = path.split("/");
  return parts.length === 2 && parts.every((p) => safeName.test(p) && p !== "." && p !== "..");
};

/** Temporary files never reach the shell. */
const memoryTransport = (): DesktopFileTransport => ({
  read: () => new Uint8Array(0),
  size: () => 0,
  exists: () => false,
  write: () => {},
  remove: () => {},
  lock: () => true,
  unlock: () => {},
  reserved: () => false,
});

const vfsNames = new WeakMap<DesktopFileTransport, string>();

export interface DesktopFileVfsOptions {
  /**
   * How long after a database file is opened the blocks read are noted for
   * the next start to fetch at once (StartReads.ts); 0 notes none.
   */
  readonly startReadsMs?: number;
}

/** Installs the VFS once per engine and transport; later calls return its name at once. */
export const installDesktopFileVfs = (sqlite3: Sqlite3Static, transport: DesktopFileTransport, { startReadsMs = 0 }: DesktopFileVfsOptions = {}): string => {
  const api = vfsApi(sqlite3);
  const { capi, wasm } = api;
  let name = vfsNames.get(transport);
  if (name && capi.sqlite3_vfs_find(name)) return name;
  name = desktopFileVfsName;
  for (let n = 2; capi.sqlite3_vfs_find(name); n++) name = `${desktopFileVfsName}-${n}`;
  vfsNames.set(transport, name);

  const files = new Map<number, { file: BufferedFile; deleteOnClose: boolean; transport: DesktopFileTransport; level: number }>();
  /** Which files exist, as far as this worker (their only writer) knows. */
  const known = new Map<string, boolean>();
  let lastError: unknown = null;

  const exists = (name: string): boolean => {
    let answer = known.get(name);
    if (answer === undefined) {
      answer = transport.exists(name);
      known.set(name, answer);
    }
    return answer;
  };
  const guard = (ioError: number, body: () => number): number => {
    try {
      return body();
    } catch (error) {
      lastError = error;
      return ioError;
    }
  };
  const entryOf = (pFile: Pointer) => {
    const entry = files.get(Number(pFile));
    if (!entry) throw new Error("unknown file handle");
    return entry;
  };
  const fileOf = (pFile: Pointer): BufferedFile => entryOf(pFile).file;
  const heap = (pointer: number, length: number) => wasm.heap8u().subarray(Number(pointer), Number(pointer) + length);
  let tempCounter = 0;

  const ioMethods = new capi.sqlite3_io_methods();
  ioMethods.$iVersion = 1;
  api.vfs.installVfs({
    io: {
      struct: ioMethods,
      methods: {
        xCheckReservedLock: (pFile: Pointer, pOut: Pointer) =>
          guard(capi.SQLITE_IOERR_CHECKRESERVEDLOCK, () => {
            const entry = entryOf(pFile);
            wasm.poke32(pOut, entry.level >= lockReserved || entry.transport.reserved(entry.file.name) ? 1 : 0);
            return 0;
          }),
        xClose: (pFile: Pointer) =>
          guard(capi.SQLITE_IOERR_CLOSE, () => {
            const entry = files.get(Number(pFile));
            files.delete(Number(pFile));
            if (!entry) return 0;
            if (entry.deleteOnClose) {
              transport.remove(entry.file.name);
              known.set(entry.file.name, false);
            } else {
              entry.file.flush();
            }
            return 0;
          }),
        xDeviceCharacteristics: () => capi.SQLITE_IOCAP_POWERSAFE_OVERWRITE,
        xFileControl: () => capi.SQLITE_NOTFOUND,
        xFileSize: (pFile: Pointer, pSize: Pointer) => {
          wasm.poke64(pSize, BigInt(fileOf(pFile).size));
          return 0;
        },
        // Real locks, held by the shell on the file itself: another SQLite
        // program must never checkpoint or remove the log under this one.
        xLock: (pFile: Pointer, level: number) =>
          guard(capi.SQLITE_IOERR_LOCK, () => {
            const entry = entryOf(pFile);
            if (entry.level >= level) return 0;
            if (!entry.transport.lock(entry.file.name, level)) {
              // A refused exclusive lock still holds the pending one, as SQLite expects.
              if (level === lockExclusive && entry.level < lockPending) entry.level = lockPending;
              return capi.SQLITE_BUSY;
            }
            entry.level = level;
            return 0;
          }),
        xUnlock: (pFile: Pointer, level: number) =>
          guard(capi.SQLITE_IOERR_UNLOCK, () => {
            const entry = entryOf(pFile);
            if (entry.level <= level) return 0;
            // Whatever is written must be on disk before another program may read it.
            entry.file.flush();
            entry.transport.unlock(entry.file.name, level);
            entry.level = level;
            return 0;
          }),
        xRead: (pFile: Pointer, pDest: Pointer, n: number, offset: Int64) =>
          guard(capi.SQLITE_IOERR_READ, () => {
            const into = heap(pDest, n);
            const got = fileOf(pFile).read(into, Number(offset));
            if (got < n) {
              into.fill(0, got);
              return capi.SQLITE_IOERR_SHORT_READ;
            }
            return 0;
          }),
        xSectorSize: () => 4096,
        xSync: (pFile: Pointer) =>
          guard(capi.SQLITE_IOERR_FSYNC, () => {
            fileOf(pFile).flush();
            return 0;
          }),
        xTruncate: (pFile: Pointer, size: Int64) =>
          guard(capi.SQLITE_IOERR_TRUNCATE, () => {
            const file = fileOf(pFile);
            file.truncate(Number(size));
            // A log emptied by a checkpoint is not synced after: kept back, it
            // would stay whole on disk until the next write, and every start
            // in between would read it all again.
            if (Number(size) === 0) file.flush();
            return 0;
          }),
        xWrite: (pFile: Pointer, pSrc: Pointer, n: number, offset: Int64) =>
          guard(capi.SQLITE_IOERR_WRITE, () => {
            const file = fileOf(pFile);
            file.write(heap(pSrc, n), Number(offset));
            known.set(file.name, true);
            return 0;
          }),
      },
    },
  });

  const vfs = new capi.sqlite3_vfs();
  const defaultVfs = capi.sqlite3_vfs_find(null);
  if (defaultVfs) {
    const d = new capi.sqlite3_vfs(defaultVfs);
    vfs.$xRandomness = d.$xRandomness;
    vfs.$xSleep = d.$xSleep;
    d.dispose();
  }
  vfs.$iVersion = 2;
  vfs.$szOsFile = capi.sqlite3_file.structInfo.sizeof;
  vfs.$mxPathname = 512;
  vfs.addOnDispose((vfs.$zName = wasm.allocCString(name)));
  api.vfs.installVfs({
    vfs: {
      struct: vfs,
      methods: {
        xAccess: (_pVfs: Pointer, zName: Pointer, _flags: number, pOut: Pointer) =>
          guard(capi.SQLITE_IOERR_ACCESS, () => {
            const name = wasm.cstrToJs(zName) ?? "";
            wasm.poke32(pOut, isDesktopFilePath(name) && exists(name) ? 1 : 0);
            return 0;
          }),
        xCurrentTime: (_pVfs: Pointer, pOut: Pointer) => {
          wasm.poke(pOut, 2440587.5 + Date.now() / 864e5, "double");
          return 0;
        },
        xCurrentTimeInt64: (_pVfs: Pointer, pOut: Pointer) => {
          wasm.poke(pOut, BigInt(210866760000000 + Date.now()), "i64");
          return 0;
        },
        xDelete: (_pVfs: Pointer, zName: Pointer) =>
          guard(capi.SQLITE_IOERR_DELETE, () => {
            const name = wasm.cstrToJs(zName) ?? "";
            if (!isDesktopFilePath(name)) return capi.SQLITE_IOERR_DELETE;
            transport.remove(name);
            known.set(name, false);
            return 0;
          }),
        xFullPathname: (_pVfs: Pointer, zName: Pointer, nOut: number, pOut: Pointer) =>
          wasm.cstrncpy(pOut, zName, nOut) < nOut ? 0 : capi.SQLITE_CANTOPEN,
        xGetLastError: (_pVfs: Pointer, nOut: number, pOut: Pointer) => {
          const message = lastError instanceof Error ? lastError.message : lastError ? String(lastError) : "";
          lastError = null;
          if (message && nOut > 0) {
            const text = new TextEncoder().encode(message).subarray(0, nOut - 1);
            const out = heap(pOut, nOut);
            out.set(text);
            out[text.length] = 0;
          }
          return message ? capi.SQLITE_IOERR : 0;
        },
        xOpen: (_pVfs: Pointer, zName: Pointer, pFile: Pointer, flags: number, pOutFlags: Pointer) =>
          guard(capi.SQLITE_CANTOPEN, () => {
            const isTemp = !zName || wasm.peek8(zName) === 0;
            let file: BufferedFile;
            let fileTransport = transport;
            if (isTemp) {
              fileTransport = memoryTransport();
              file = new BufferedFile(fileTransport, `temp-${++tempCounter}`, 0);
            } else {
              const name = wasm.cstrToJs(zName) ?? "";
              if (!isDesktopFilePath(name)) throw new Error(`not a database file name: ${name}`);
              const present = exists(name);
              if (!present && !(flags & capi.SQLITE_OPEN_CREATE)) throw new Error(`no such file: ${name}`);
              // Made at once, as SQLite's own files are: the shell locks only a file that exists.
              if (!present) {
                transport.write(name, new Uint8Array(0));
                known.set(name, true);
              }
              const database = (flags & capi.SQLITE_OPEN_MAIN_DB) !== 0;
              const startReads = database && startReadsMs > 0 && transport.readRanges !== undefined;
              file = new BufferedFile(transport, name, present ? transport.size(name) : 0, {
                database,
                ...(startReads ? { onRead: noteStartReads(transport, name, startReadsMs) } : {}),
              });
              if (startReads && present) file.prefetch(loadStartReads(transport, name));
            }
            files.set(Number(pFile), {
              file,
              deleteOnClose: !isTemp && (flags & capi.SQLITE_OPEN_DELETEONCLOSE) !== 0,
              transport: fileTransport,
              level: 0,
            });
            const sqliteFile = new capi.sqlite3_file(pFile);
            sqliteFile.$pMethods = ioMethods.pointer;
            sqliteFile.dispose();
            if (pOutFlags) wasm.poke32(pOutFlags, flags);
            return 0;
          }),
      },
    },
  });
  return name;
};
