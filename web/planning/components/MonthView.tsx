import { useMemo } from "react";
import type { MealPlanItemId } from "../../data";
import { cn } from "../../ui";
import { isInMonth, isSameDay, monthGridDays, toDateKey, type YearMonth } from "../calendar/dates";
import { compactWeekdayLetters, monthTitle, wideWeekdayNames } from "../calendar/dateTexts";
import { noMeals, type MealsByDate } from "../scheduledMeals";
import { CalendarCardHeader } from "./CalendarCardHeader";
import { CalendarDayCell } from "./CalendarDayCell";

interface MonthViewProps {
  readonly month: YearMonth;
  readonly meals: MealsByDate;
  readonly compact: boolean;
  readonly selectedDay: Date | null;
  readonly onPrevious: () => void;
  readonly onToday: () => void;
  readonly onNext: () => void;
  readonly onDayClick: (date: Date) => void;
  readonly onAddMeal: (date: Date) => void;
  readonly onDeleteMeal: (itemId: MealPlanItemId) => void;
}

export const MonthView = ({
  month, meals, compact, selectedDay, onPrevious, onToday, onNext, onDayClick, onAddMeal, onDeleteMeal,
}: MonthViewProps) => {
  const days = useMemo(() => monthGridDays(month), [month]);
  const names = compact ? compactWeekdayLetters : wideWeekdayNames;
  return (
    // Clipped to its corners but never shrunk below its weeks: hidden overflow would let the card
    // shrink to the window and cut off the last week; the page scrolls instead.
    <div className={cn("flex flex-col overflow-clip rounded-xl border bg-card", compact ? "shrink-0" : "flex-1")} data-slot="month-view">
      <CalendarCardHeader title={monthTitle(month)} unit="month" onPrevious={onPrevious} onToday={onToday} onNext={onNext} />
      <div className="grid grid-cols-7 border-b">
        {names.map((name, index) => (
          <div key={index} className="py-1.5 text-center text-xs font-medium text-muted-foreground">
            {name}
          </div>
        ))}
      </div>
      <div
        className={cn("grid grid-cols-7", compact ? "gap-1 p-1" : "flex-1 border-l")}
        // Equal rows filling the card, each tall enough for a day's five chips and its badge.
        style={compact ? undefined : { gridTemplateRows: `repeat(${days.length / 7}, minmax(8.5rem, 1fr))` }}
      >
        {days.map((date) => {
          // The neighbouring months' days show no meals: only the shown month's are read here.
          const inMonth = isInMonth(date, month.year, month.month);
          return (
            <CalendarDayCell
              key={toDateKey(date)}
              date={date}
              isCurrentMonth={inMonth}
              meals={inMonth ? (meals.get(toDateKey(date)) ?? noMeals) : noMeals}
              compact={compact}
              selected={selectedDay !== null && isSameDay(date, selectedDay)}
              onClick={() => onDayClick(date)}
              onAddMeal={() => onAddMeal(date)}
              onDeleteMeal={onDeleteMeal}
            />
          );
        })}
      </div>
    </div>
  );
};
