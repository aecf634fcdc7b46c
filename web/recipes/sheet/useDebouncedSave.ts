import { useCallback, useEffect, useRef } from "react";
import { holdSave } from "../../data";

export { flushPendingSaves } from "../../data";

const fieldSaveDelayMs = 1000;

/**
 * A save that runs `delayMs` after the last call, with its own timer per
 * field. A save still pending when the field goes away runs then, and one
 * pending when the page goes or the program quits runs at once.
 */
export const useDebouncedSave = <T>(save: (value: T) => void, delayMs = fieldSaveDelayMs): ((value: T) => void) => {
  const latestSave = useRef(save);
  latestSave.current = save;
  const pending = useRef<{ value: T; timer: ReturnType<typeof setTimeout>; release: () => void } | null>(null);

  const flush = useCallback(() => {
    const entry = pending.current;
    if (!entry) return;
    pending.current = null;
    clearTimeout(entry.timer);
    entry.release();
    latestSave.current(entry.value);
  }, []);

  useEffect(() => flush, [flush]);

  return useCallback(
    (value: T) => {
      if (pending.current) {
        clearTimeout(pending.current.timer);
        pending.current.release();
      }
      pending.current = { value, timer: setTimeout(flush, delayMs), release: holdSave(() => flush()) };
    },
    [delayMs, flush],
  );
};
