/**
 * Edits still waiting for their save are written when the page is hidden or
 * goes away, and before the desktop program quits.
 *
 * In a browser the database worker ends with its page, and a save begun while
 * the page goes (visibilitychange, pagehide) races that end: in Chromium it was
 * sometimes cut off. So while an edit is not yet stored, leaving asks for the
 * browser's confirmation; by the time the cook has answered, the save is done.
 * The window never navigates away and gets no such events when the program
 * quits: the program asks the page first, once every key typed before the quit
 * has reached it, and waits for its answer as long as the page moves on.
 */
import { appDatabase } from "../data/appDatabase";
import { flushPendingSaves, hasUnsavedEdits, saveEverything } from "../data/pendingSaves";
import { isDesktopShell } from "../shell/shellDetection";

/** What the desktop program calls before it quits; resolves once every edit is stored. */
const beforeQuitHook = "__morvelBeforeQuit";
/** What the program reads while it waits: a number that grows while the page moves on. */
const saveProgressHook = "__morvelSaveProgress";

export const installSaveBeforeLeaving = (): void => {
  if (typeof window === "undefined") return;
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushPendingSaves();
  });
  window.addEventListener("pagehide", flushPendingSaves);
  if (isDesktopShell()) {
    // On a busy machine the keys typed before the quit may still be reaching the page.
    let keysHandled = 0;
    window.addEventListener("keydown", () => (keysHandled += 1), { capture: true, passive: true });
    Object.defineProperty(window, beforeQuitHook, { value: () => saveEverything() });
    Object.defineProperty(window, saveProgressHook, { value: () => keysHandled + appDatabase.writeProgress() });
    return;
  }
  window.addEventListener("beforeunload", (event) => {
    if (!hasUnsavedEdits()) return;
    flushPendingSaves();
    event.preventDefault();
    // Browsers before the standard form show their prompt only for this.
    event.returnValue = "";
  });
};
