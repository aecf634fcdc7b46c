/**
 * The database file in the desktop shell: a real SQLite file, darvo1.db in the
 * folder named after the store in the program's data directory, reached
 * through the shell's file endpoint. The page chooses this storage for the
 * worker when it runs inside the desktop shell; it cannot be detected, since
 * the pool's failing function exists there too.
 */
import type { Database, Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import { databaseFileName, type SqliteStorage } from "../../sql/SqliteDriver";
import { createSchemeTransport, type DesktopFileTransport } from "./DesktopFileTransport";
import { installDesktopFileVfs, isDesktopFilePath, type DesktopFileVfsOptions } from "./DesktopFileVfs";
import { startReadsMs as noteStartReadsFor } from "./StartReads";

interface DesktopFileStorageOptions extends DesktopFileVfsOptions {
  /** How long the opening waits while another program holds the file. */
  readonly busyWaitMs?: number;
}

/**
 * Twice the log SQLite checkpoints at (1,000 pages of 8 KiB): a log this long
 * was left by one large write, an import's, and keeps all its pages until the
 * next write, so every start reads it whole (24 MiB after 1,000 recipes with
 * photos were written).
 */
const longLogBytes = 16 * 1024 * 1024;

const isBusy = (sqlite3: Sqlite3Static, error: unknown): boolean =>
  ((error as { resultCode?: number }).resultCode ?? -1) % 256 === sqlite3.capi.SQLITE_BUSY;

/** Once the start's first moments are over, a long log is written into the file and emptied. */
const emptyLongLog = (db: Database, transport: DesktopFileTransport, log: string, afterMs: number) => {
  let bytes = 0;
  try {
    bytes = transport.exists(log) ? transport.size(log) : 0;
  } catch {
    return;
  }
  if (bytes <= longLogBytes) return;
  const timer = setTimeout(() => {
    try {
      db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch {
      // Closed meanwhile, or refused: the next start reads the log again.
    }
  }, afterMs);
  (timer as { unref?: () => void }).unref?.();
};

export const desktopFileStorage = (
  transport: DesktopFileTransport = createSchemeTransport(),
  { busyWaitMs = 10_000, startReadsMs = noteStartReadsFor }: DesktopFileStorageOptions = {},
): SqliteStorage => ({
  open: async (sqlite3, storeName) => {
    const path = `${storeName}/${databaseFileName}`;
    if (!isDesktopFilePath(path)) throw new Error(`Invalid store name for a database file: ${storeName}`);
    await transport.connect?.(storeName);
    const vfs = installDesktopFileVfs(sqlite3, transport, { startReadsMs });
    const deadline = Date.now() + busyWaitMs;
    for (let wait = 10; ; wait = Math.min(wait * 2, 500)) {
      const db: Database = new sqlite3.oo1.DB({ filename: path, flags: "c", vfs });
      try {
        // One connection owns the file and keeps its exclusive lock from here
        // on, so its page cache stays valid between transactions, a commit is
        // one append to the log and one sync, and no other program can
        // checkpoint or remove the log under it.
        db.exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        db.selectValue("select count(*) from sqlite_schema");
        if (startReadsMs > 0) emptyLongLog(db, transport, `${path}-wal`, startReadsMs);
        return db;
      } catch (error) {
        db.close();
        if (!isBusy(sqlite3, error)) throw error;
        if (Date.now() >= deadline)
          throw new Error(
            `The database file ${path} is in use by another program. Close that program, then try again.`,
            { cause: error },
          );
        await new Promise((resolve) => setTimeout(resolve, wait));
      }
    }
  },
});
