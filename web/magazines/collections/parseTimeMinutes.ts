import { parseDurationMinutes } from "../../recipeParts";

/**
 * Minutes of a recipe time text, read as the library reads it, so that '1.5 hours' or
 * '1 hour 30 minutes' is 90 here too; null when unreadable.
 */
export const parseTimeMinutes = (text: string | null | undefined): number | null => parseDurationMinutes(text) ?? null;

/** Minutes of the first time given, falling back to the next while one reads as nothing or 0. */
export const firstTimeMinutes = (...times: ReadonlyArray<string | undefined>): number | null => {
  let minutes: number | null = null;
  for (const time of times) {
    minutes = parseTimeMinutes(time);
    if (minutes) return minutes;
  }
  return minutes;
};
