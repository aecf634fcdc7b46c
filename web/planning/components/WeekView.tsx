import { useMemo } from "react";
import { Plus } from "lucide-react";
import type { MealPlanItemId } from "../../data";
import { cn } from "../../ui";
import { isToday, toDateKey, weekDays } from "../calendar/dates";
import { shortMonthName, shortWeekdayName, weekdayName, weekTitle } from "../calendar/dateTexts";
import { mealsInTypeOrder } from "../calendar/dayMeals";
import { noMeals, type MealsByDate } from "../scheduledMeals";
import { CalendarCardHeader } from "./CalendarCardHeader";
import { MealChip } from "./MealChip";

interface WeekViewProps {
  readonly sunday: Date;
  readonly meals: MealsByDate;
  readonly compact: boolean;
  readonly onPrevious: () => void;
  readonly onToday: () => void;
  readonly onNext: () => void;
  readonly onAddMeal: (date: Date) => void;
  readonly onDeleteMeal: (itemId: MealPlanItemId) => void;
}

const AddMealButton = ({ onClick }: { onClick: () => void }) => (
  <button
    type="button"
    aria-label="Add meal"
    onClick={onClick}
    className="rounded-md p-1 text-muted-foreground hover:bg-secondary hover:text-foreground"
  >
    <Plus className="size-4" />
  </button>
);

export const WeekView = ({ sunday, meals, compact, onPrevious, onToday, onNext, onAddMeal, onDeleteMeal }: WeekViewProps) => {
  const days = useMemo(() => weekDays(sunday), [sunday]);
  return (
    <div className="flex shrink-0 flex-col overflow-hidden rounded-xl border bg-card" data-slot="week-view">
      <CalendarCardHeader title={weekTitle(sunday)} unit="week" onPrevious={onPrevious} onToday={onToday} onNext={onNext} />
      <div className={cn(compact ? "flex flex-col gap-2 p-2" : "grid grid-cols-7")}>
        {days.map((date) => {
          const key = toDateKey(date);
          const dayMeals = mealsInTypeOrder(meals.get(key) ?? noMeals);
          const today = isToday(date);
          const chips = dayMeals.map((meal) => (
            <MealChip
              key={meal.id}
              meal={meal}
              onDelete={onDeleteMeal}
              wrap
              className={compact ? "py-1.5 text-sm" : "py-1 text-xs"}
              deleteVisibility={compact ? "" : "opacity-0 group-hover/chip:opacity-100 focus-visible:opacity-100 touch:opacity-100"}
            />
          ));
          return compact ? (
            <div key={key} data-date={key} className={cn("rounded-lg border p-3", today && "ring-2 ring-primary")}>
              <div className="mb-2 flex items-center gap-3">
                <span className={cn("text-2xl font-semibold", today && "text-primary")}>{date.getDate()}</span>
                <span className="flex-1 text-sm">
                  <span className="block font-medium">{weekdayName(date)}</span>
                  <span className="text-muted-foreground">{shortMonthName(date)}</span>
                </span>
                <AddMealButton onClick={() => onAddMeal(date)} />
              </div>
              {dayMeals.length === 0 ? (
                <p className="text-sm text-muted-foreground">No meals planned</p>
              ) : (
                <div className="flex flex-col gap-1">{chips}</div>
              )}
            </div>
          ) : (
            <div
              key={key}
              data-date={key}
              className={cn("flex min-h-[200px] min-w-0 flex-col gap-1 border-r p-2 last:border-r-0", today && "ring-2 ring-inset ring-primary")}
            >
              <div className="flex items-start justify-between">
                <div>
                  <div className="text-[11px] font-medium uppercase text-muted-foreground">{shortWeekdayName(date)}</div>
                  <div className={cn("text-lg font-semibold", today && "text-primary")}>{date.getDate()}</div>
                </div>
                <AddMealButton onClick={() => onAddMeal(date)} />
              </div>
              {dayMeals.length === 0 ? <p className="text-xs text-muted-foreground">No meals</p> : chips}
            </div>
          );
        })}
      </div>
    </div>
  );
};
