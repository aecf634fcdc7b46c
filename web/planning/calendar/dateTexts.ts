/** The calendar's texts, all in the "en-US" forms the screens show. */
import { addDays, firstDayOfMonth, type YearMonth } from "./dates";

// Formatted in the zone of the moment, not of the page's start, so the days stay the user's own.
const format = (options: Intl.DateTimeFormatOptions) => (date: Date) => date.toLocaleDateString("en-US", options);

/** "March 2025": the plan's name and the month view's title. */
export const monthTitle = (month: YearMonth): string => format({ month: "long", year: "numeric" })(firstDayOfMonth(month));

const shortMonthDay = format({ month: "short", day: "numeric" });
const shortMonthDayYear = format({ month: "short", day: "numeric", year: "numeric" });

/** "Mar 9 – Mar 15, 2025" for the week starting on the given Sunday. */
export const weekTitle = (sunday: Date): string =>
  `${shortMonthDay(sunday)} – ${shortMonthDayYear(addDays(sunday, 6))}`;

/** "Monday, March 10" */
export const longDayTitle = format({ weekday: "long", month: "long", day: "numeric" });
/** "Monday, Mar 10" */
export const shortDayTitle = format({ weekday: "long", month: "short", day: "numeric" });
/** "March 10" */
export const monthDayTitle = format({ month: "long", day: "numeric" });
/** "Monday" */
export const weekdayName = format({ weekday: "long" });
/** "Mon" */
export const shortWeekdayName = format({ weekday: "short" });
/** "Mar" */
export const shortMonthName = format({ month: "short" });

export const compactWeekdayLetters = ["S", "M", "T", "W", "T", "F", "S"] as const;
export const wideWeekdayNames = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;

/** "dinner" → "Dinner", "Main" stays "Main". */
export const slotLabel = (value: string): string => value.charAt(0).toUpperCase() + value.slice(1);
