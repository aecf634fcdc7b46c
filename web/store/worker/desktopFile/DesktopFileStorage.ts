/**
 * The database file in the desktop shell: a real SQLite file, darvo1.db in the
 * folder named after the store in the program's data directory, reached
 * through the shell's file endpoint. The page chooses this storage for the
 * worker when it runs inside the desktop shell; it cannot be detected, since
 * the pool's failing function exists there too.
 */
import { databaseFileName, type SqliteStorage } from "../../sql/SqliteDriver";
import { createSchemeTransport, type DesktopFileTransport } from "./DesktopFileTransport";
import { installDesktopFileVfs, isDesktopFilePath } from "./DesktopFileVfs";

export const desktopFileStorage = (transport: DesktopFileTransport = createSchemeTransport()): SqliteStorage => ({
  open: (sqlite3, storeName) => {
    const path = `${storeName}/${databaseFileName}`;
    if (!isDesktopFilePath(path)) return Promise.reject(new Error(`Invalid store name for a database file: ${storeName}`));
    const vfs = installDesktopFileVfs(sqlite3, transport);
    const db = new sqlite3.oo1.DB({ filename: path, flags: "c", vfs });
    try {
      // One connection owns the file, so its page cache stays valid between
      // transactions, and a commit is one append to the log and one sync.
      db.exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    } catch (error) {
      db.close();
      return Promise.reject(error);
    }
    return Promise.resolve(db);
  },
});
