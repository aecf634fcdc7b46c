import { startTransition, useEffect, useState } from "react";

/**
 * The value once it has stayed unchanged for `delayMs`. What renders from it renders as a
 * transition, in slices, so work over a whole library does not hold up typing.
 */
export const useDebouncedValue = <T>(value: T, delayMs: number): T => {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => startTransition(() => setSettled(value)), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
};
