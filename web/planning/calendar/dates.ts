/**
 * Calendar arithmetic on the user's local dates. Days are local midnights made
 * from year, month and day, never by adding milliseconds, so a change of
 * daylight-saving time cannot move a day onto its neighbour.
 */

/** A day as "YYYY-MM-DD" in local time; keys compare correctly as plain texts. */
export type DateKey = string;

/** A month as the calendar shows it: the year and the month from 0 (January) to 11. */
export interface YearMonth {
  readonly year: number;
  readonly month: number;
}

const pad = (value: number, width: number) => String(value).padStart(width, "0");

export const toDateKey = (date: Date): DateKey =>
  `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;

/** The local day a key names; null for text that is no key of a real day. */
export const fromDateKey = (key: string): Date | null => {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(key);
  if (!match) return null;
  const date = localDay(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return toDateKey(date) === key ? date : null;
};

/** Local midnight of a day; days and months out of range roll over as the calendar does. */
export const localDay = (year: number, month: number, day: number): Date => {
  const date = new Date(year, month, day);
  // Years below 100 would otherwise be read as 19xx.
  if (year < 100) date.setFullYear(year, month, day);
  return date;
};

export const addDays = (date: Date, days: number): Date =>
  localDay(date.getFullYear(), date.getMonth(), date.getDate() + days);

export const startOfDay = (date: Date): Date => localDay(date.getFullYear(), date.getMonth(), date.getDate());

export const firstDayOfMonth = ({ year, month }: YearMonth): Date => localDay(year, month, 1);

/** Day 0 of the next month is the last of this one, whatever its length. */
const lastDayOfMonth = ({ year, month }: YearMonth): Date => localDay(year, month + 1, 0);

export const monthOf = (date: Date): YearMonth => ({ year: date.getFullYear(), month: date.getMonth() });

export const addMonths = ({ year, month }: YearMonth, months: number): YearMonth => {
  const index = year * 12 + month + months;
  return { year: Math.floor(index / 12), month: ((index % 12) + 12) % 12 };
};

interface DateKeyRange {
  readonly first: DateKey;
  readonly last: DateKey;
}

export const monthKeyRange = (month: YearMonth): DateKeyRange => ({
  first: toDateKey(firstDayOfMonth(month)),
  last: toDateKey(lastDayOfMonth(month)),
});

/** The trailing days of the last month, the month, then next month's days up to a full week. */
export const monthGridDays = (month: YearMonth): Date[] => {
  const first = firstDayOfMonth(month);
  const length = lastDayOfMonth(month).getDate();
  const leading = first.getDay();
  const count = Math.ceil((leading + length) / 7) * 7;
  return Array.from({ length: count }, (_, index) => localDay(month.year, month.month, 1 - leading + index));
};

/** The Sunday on or before the date. */
export const startOfWeek = (date: Date): Date => addDays(startOfDay(date), -date.getDay());

export const weekDays = (date: Date): Date[] => {
  const sunday = startOfWeek(date);
  return Array.from({ length: 7 }, (_, index) => addDays(sunday, index));
};

export const weekKeyRange = (sunday: Date): DateKeyRange => ({
  first: toDateKey(sunday),
  last: toDateKey(addDays(sunday, 6)),
});

export const isSameDay = (a: Date, b: Date): boolean =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

export const isInMonth = (date: Date, year: number, month: number): boolean =>
  date.getFullYear() === year && date.getMonth() === month;

export const isToday = (date: Date, now: Date = new Date()): boolean => isSameDay(date, now);
