import { useCallback, useEffect, useRef } from "react";

export const fieldSaveDelayMs = 1000;

// Every field's pending save, so closing the sheet or leaving the page can run them at once.
const pendingSaves = new Set<() => void>();

export const flushPendingSaves = (): void => {
  for (const flush of [...pendingSaves]) flush();
};

if (typeof window !== "undefined") window.addEventListener("pagehide", flushPendingSaves);

/**
 * A save that runs `delayMs` after the last call, with its own timer per
 * field. A save still pending when the field goes away runs then.
 */
export const useDebouncedSave = <T>(save: (value: T) => void, delayMs = fieldSaveDelayMs): ((value: T) => void) => {
  const latestSave = useRef(save);
  latestSave.current = save;
  const pending = useRef<{ value: T; timer: ReturnType<typeof setTimeout>; flush: () => void } | null>(null);

  const flush = useCallback(() => {
    const entry = pending.current;
    if (!entry) return;
    pending.current = null;
    clearTimeout(entry.timer);
    pendingSaves.delete(entry.flush);
    latestSave.current(entry.value);
  }, []);

  useEffect(() => flush, [flush]);

  return useCallback(
    (value: T) => {
      if (pending.current) {
        clearTimeout(pending.current.timer);
        pendingSaves.delete(pending.current.flush);
      }
      const entryFlush = () => flush();
      pending.current = { value, timer: setTimeout(flush, delayMs), flush: entryFlush };
      pendingSaves.add(entryFlush);
    },
    [delayMs, flush],
  );
};
