/**
 * Edits still waiting for their save are written when the page is hidden or
 * goes away, and before the desktop program quits.
 *
 * In a browser the database worker ends with its page, and a save begun while
 * the page goes (visibilitychange, pagehide) races that end: in Chromium it was
 * sometimes cut off. So while an edit is not yet stored, or a file import runs,
 * leaving asks for the browser's confirmation; by the time the cook has
 * answered, the save is done. The window never navigates away and gets no such
 * events when the program quits: the program asks the page first (whether an
 * import runs, then to store its edits, once every key typed before the quit
 * has reached it), and waits for its answer as long as the page moves on.
 */
import { appDatabase } from "../data/appDatabase";
import { flushPendingSaves, hasUnsavedEdits, saveEverything } from "../data/pendingSaves";
// The module itself, not the folder: the import screens load only when opened.
import { importUnderWay, stopImportsUnderWay } from "../import/importUnderWay";
import { isDesktopShell } from "../shell/shellDetection";
import { quitCalledOff, quitUnderWay } from "./quitUnderWay";

/** What the desktop program calls before it quits; resolves once every edit is stored. */
const beforeQuitHook = "__morvelBeforeQuit";
/** What the program reads while it waits: a number that grows while the page moves on. */
const saveProgressHook = "__morvelSaveProgress";
/** What the program asks before a quit: the import under way, or null. */
const importProgressHook = "__morvelImportProgress";
/** The program says the quit the page stored its edits for was called off. */
const quitCalledOffHook = "__morvelQuitCalledOff";
/**
 * Then whether writes keep failing, which the page says itself. Until they are
 * stored or fail, the program says "saving": a page whose write hangs may be held
 * up from drawing anything (as when WebKit's network process stops).
 */
const writeFailingHook = "__morvelWriteFailing";

/** Whether leaving the page now would lose something: an edit not yet stored, or the rest of an import. */
export const leavingLoses = (): boolean => importUnderWay() !== null || hasUnsavedEdits();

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
    Object.defineProperty(window, beforeQuitHook, {
      value: () => {
        quitUnderWay();
        // The cook chose to quit (or a shutdown did): what the import stored stays, and
        // the next start says where it stopped.
        stopImportsUnderWay();
        return saveEverything();
      },
    });
    Object.defineProperty(window, saveProgressHook, { value: () => keysHandled + appDatabase.writeProgress() });
    Object.defineProperty(window, importProgressHook, { value: () => importUnderWay() });
    Object.defineProperty(window, quitCalledOffHook, { value: quitCalledOff });
    Object.defineProperty(window, writeFailingHook, { value: () => appDatabase.getWriteFailing() !== null });
    return;
  }
  window.addEventListener("beforeunload", (event) => {
    if (!leavingLoses()) return;
    flushPendingSaves();
    event.preventDefault();
    // Browsers before the standard form show their prompt only for this.
    event.returnValue = "";
  });
};
