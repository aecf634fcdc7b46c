/**
 * When the window's network process ends, the database worker's connection to
 * its file goes with it, and a write under way then fails or never returns.
 * The window asks the page to start its worker again: the new one is sent what
 * was not stored, and the cook's page, with what was typed, stays as it is.
 */
import { appDatabase } from "../data/appDatabase";
import { isDesktopShell } from "../shell/shellDetection";

/** What the desktop program calls; true once the worker was started again. */
const storeConnectionLostHook = "__morvelStoreConnectionLost";

export const installStoreRestart = (): void => {
  if (typeof window === "undefined" || !isDesktopShell()) return;
  Object.defineProperty(window, storeConnectionLostHook, { value: () => appDatabase.restartWorker() });
};
