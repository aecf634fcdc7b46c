import { Plus } from "lucide-react";
import type { KeyboardEvent } from "react";
import type { MealPlanItemId } from "../../data";
import { cn } from "../../ui";
import { isToday, toDateKey } from "../calendar/dates";
import { longDayTitle } from "../calendar/dateTexts";
import { dayChips, mealTypesPresent } from "../calendar/dayMeals";
import { mealTypeStyle } from "../calendar/mealTypeStyles";
import type { ScheduledMeal } from "../scheduledMeals";
import { MealChip } from "./MealChip";

interface CalendarDayCellProps {
  readonly date: Date;
  readonly isCurrentMonth: boolean;
  readonly meals: ReadonlyArray<ScheduledMeal>;
  readonly onAddMeal: () => void;
  readonly onDeleteMeal: (itemId: MealPlanItemId) => void;
  readonly onClick: () => void;
  readonly compact?: boolean;
  readonly selected?: boolean;
}

const DayNumber = ({ date, isCurrentMonth }: { date: Date; isCurrentMonth: boolean }) => (
  <span
    className={cn(
      "flex size-6 items-center justify-center rounded-full text-xs font-medium",
      isToday(date) ? "bg-primary text-primary-foreground" : !isCurrentMonth && "text-muted-foreground",
    )}
  >
    {date.getDate()}
  </span>
);

const CompactCell = ({ date, isCurrentMonth, meals, onClick, selected }: CalendarDayCellProps) => (
  <button
    type="button"
    onClick={onClick}
    data-date={toDateKey(date)}
    aria-label={longDayTitle(date)}
    aria-pressed={selected}
    className={cn(
      "flex h-12 w-full flex-col items-center justify-start gap-1 rounded-md pt-1",
      // Days of the next and last month are told apart by their muted number, which still reads.
      selected && "bg-primary/10 ring-2 ring-primary",
    )}
  >
    <DayNumber date={date} isCurrentMonth={isCurrentMonth} />
    <span className="flex gap-0.5">
      {mealTypesPresent(meals).map((type) => (
        <span key={type} className={cn("size-1.5 rounded-full", mealTypeStyle(type).bgColor)} />
      ))}
    </span>
  </button>
);

const FullCell = ({ date, isCurrentMonth, meals, onAddMeal, onDeleteMeal, onClick }: CalendarDayCellProps) => {
  const { shown, hidden } = dayChips(meals);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && event.target === event.currentTarget) onClick();
  };
  return (
    <div
      tabIndex={0}
      onClick={onClick}
      onKeyDown={onKeyDown}
      data-date={toDateKey(date)}
      aria-label={longDayTitle(date)}
      className={cn(
        "group flex cursor-pointer flex-col gap-1 overflow-hidden border-b border-r p-1.5 outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset",
        !isCurrentMonth && "bg-muted/40",
        isToday(date) && "ring-2 ring-inset ring-primary",
      )}
    >
      <div className="flex items-center justify-between">
        <DayNumber date={date} isCurrentMonth={isCurrentMonth} />
        <button
          type="button"
          aria-label="Add meal"
          onClick={(event) => {
            event.stopPropagation();
            onAddMeal();
          }}
          className="rounded-sm p-0.5 text-muted-foreground hover:bg-secondary hover:text-foreground lg:opacity-0 lg:group-hover:opacity-100 lg:focus-visible:opacity-100 touch:opacity-100"
        >
          <Plus className="size-3.5" />
        </button>
      </div>
      <div className="flex flex-col gap-0.5">
        {shown.map((meal) => (
          <MealChip
            key={meal.id}
            meal={meal}
            onDelete={onDeleteMeal}
            deleteVisibility="lg:opacity-0 lg:group-hover/chip:opacity-100 touch:opacity-100"
          />
        ))}
        {hidden > 0 && (
          <button
            type="button"
            onClick={(event) => {
              event.stopPropagation();
              onClick();
            }}
            className="w-fit rounded bg-muted px-1.5 text-[11px] leading-4 text-muted-foreground hover:bg-secondary"
          >
            +{hidden} more
          </button>
        )}
      </div>
    </div>
  );
};

export const CalendarDayCell = (props: CalendarDayCellProps) =>
  props.compact ? <CompactCell {...props} /> : <FullCell {...props} />;
