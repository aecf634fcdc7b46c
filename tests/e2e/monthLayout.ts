/**
 * Measures the wide month view in a page, in Chromium or the desktop window: the height of each
 * week's row, and whether a day's cell can be scrolled into view whole, not clipped by the card.
 * Kept as source text so that the window's in-page script can run it too.
 */
export interface MonthLayout {
  readonly title: string;
  readonly rowHeights: number[];
  /** The card holds all its weeks: nothing hidden inside it that only a script could scroll to. */
  readonly cardHoldsAll: boolean;
  readonly dayShown: boolean;
  readonly width: number;
}

export const measureMonthSource = `(dayKey) => {
  const card = document.querySelector('[data-slot="month-view"]');
  const rows = new Map();
  for (const cell of card.querySelectorAll("[data-date]")) {
    const box = cell.getBoundingClientRect();
    rows.set(Math.round(box.top + scrollY), box.height);
  }
  const cardHoldsAll = card.scrollHeight <= card.clientHeight + 1;
  const day = card.querySelector('[data-date="' + dayKey + '"]');
  day.scrollIntoView({ block: "end" });
  const box = day.getBoundingClientRect();
  const cardBox = card.getBoundingClientRect();
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return {
    title: card.querySelector('[data-slot="calendar-title"]').textContent,
    rowHeights: [...rows.values()].map((height) => Math.round(height * 10) / 10),
    cardHoldsAll,
    dayShown: box.top >= 0 && box.bottom <= innerHeight + 0.5 && cardBox.bottom >= box.bottom - 0.5 && day.contains(hit),
    width: innerWidth,
  };
}`;

/** Months away from today's, for the "Next month" and "Previous month" buttons. */
export const monthsFromToday = (year: number, month: number, today = new Date()) =>
  (year - today.getFullYear()) * 12 + (month - today.getMonth());
