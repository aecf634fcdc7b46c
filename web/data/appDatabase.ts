/**
 * The application's one store instance, made when the page's code loads.
 * Everything else of the application reads and writes through it.
 */
import { reloadPage } from "../shell/reloadPage";
import { createBrowserDeps, getDarvoInstance, type DarvoInstance } from "../store";
import { databaseIndexes, databaseSchema, type AppSchema } from "./schema";
import { relayTransports, relayUrl } from "./relayUrl";
import { logStoreErrors } from "./storeErrorLog";

export type AppDatabase = DarvoInstance<AppSchema>;

// WebKitGTK cannot run the origin-private pool, so inside the desktop shell the
// worker keeps the database in the shell's file store. The shell's bridge is
// in place before the page's first script runs.
const inDesktopShell = typeof window !== "undefined" && "__MORVEL__" in window;

// Resets and restores end in a reload, which the window carries out only in its own way.
export const appDatabase: AppDatabase = getDarvoInstance({
  ...createBrowserDeps({ storage: inDesktopShell ? "desktop-file" : "opfs-pool" }),
  reloadApp: reloadPage,
})(databaseSchema, { transports: relayTransports(relayUrl), indexes: databaseIndexes });

logStoreErrors(appDatabase);
