/**
 * Where the worker keeps the database file: the origin-private pool, or the
 * desktop shell's own file store where the web view cannot run the pool.
 * The page decides: the pool's functions exist there but always fail.
 */
export type DbWorkerStorage = "opfs-pool" | "desktop-file";

/** The worker learns its storage from its name, fixed when it is created. */
export const dbWorkerNames: Readonly<Record<DbWorkerStorage, string>> = {
  "opfs-pool": "darvo-db-opfs-pool",
  "desktop-file": "darvo-db-desktop-file",
};
