/**
 * Whether the desktop program is saving before it quits: it shows its own
 * "Saving your last change…" over the window meanwhile, so the page does not
 * say it twice. Told when the program asks the page to store its edits, and
 * when the cook keeps the program open after all.
 */
let quitting = false;
const listeners = new Set<() => void>();

const set = (next: boolean) => {
  if (quitting === next) return;
  quitting = next;
  for (const listener of [...listeners]) listener();
};

export const quitUnderWay = () => set(true);
export const quitCalledOff = () => set(false);
export const isQuitUnderWay = () => quitting;
export const subscribeQuitUnderWay = (listener: () => void) => {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
};

