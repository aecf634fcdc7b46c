import { Suspense, startTransition, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { CalendarDays, CalendarRange, List } from "lucide-react";
import { mealTypes, useRecipeIds, useViewportClass, type RecipeId } from "../data";
import { Button, Sheet, SheetContent, SheetTitle, Skeleton, ToggleGroup, ToggleGroupItem } from "../ui";
import {
  addDays, addMonths, monthKeyRange, monthOf, startOfDay, startOfWeek, toDateKey, weekKeyRange, type YearMonth,
} from "./calendar/dates";
import { DayDetailPanel } from "./components/DayDetailPanel";
import { MealPlanToGroceryDialog } from "./components/MealPlanToGroceryDialog";
import { MonthView } from "./components/MonthView";
import { SelectedDayMeals } from "./components/SelectedDayMeals";
import { WeekView } from "./components/WeekView";
import {
  useAddMealPlanItem, useCreateMealPlanForMonth, useDeleteMealPlanItem, useMealPlanIdForMonth, useMealPlanItemsByDate,
} from "./hooks/mealPlanHooks";
import { RecipePickerDialog } from "./picker/RecipePickerDialog";
import { noMeals } from "./scheduledMeals";
import { recipeLink } from "./recipeLink";

type CalendarView = "month" | "week";

// Months this page asked a plan for; the live query answers after the insert, so without
// this a second render in between would make a second plan.
const plansRequested = new Set<string>();

const useMonthPlan = ({ year, month }: YearMonth) => {
  const planId = useMealPlanIdForMonth(year, month);
  const createPlan = useCreateMealPlanForMonth();
  const { first } = monthKeyRange({ year, month });
  useEffect(() => {
    if (planId || plansRequested.has(first)) return;
    plansRequested.add(first);
    createPlan(year, month);
  }, [planId, first, year, month, createPlan]);
  return planId;
};

const MealPlans = () => {
  const navigate = useNavigate();
  const compact = useViewportClass() === "mobile";
  const [shownMonth, setShownMonth] = useState<YearMonth>(() => monthOf(new Date()));
  const [weekStart, setWeekStart] = useState(() => startOfWeek(new Date()));
  const [selectedDay, setSelectedDay] = useState<Date | null>(null);
  const [view, setView] = useState<CalendarView>("month");
  const [pickerOpen, setPickerOpen] = useState(false);
  const [groceryOpen, setGroceryOpen] = useState(false);
  const [daySheetOpen, setDaySheetOpen] = useState(false);

  const planId = useMonthPlan(shownMonth);
  const monthRange = monthKeyRange(shownMonth);
  const monthMeals = useMealPlanItemsByDate(monthRange.first, monthRange.last);
  const weekRange = weekKeyRange(weekStart);
  const weekMeals = useMealPlanItemsByDate(weekRange.first, weekRange.last);
  const recipeIds = useRecipeIds();
  const addItem = useAddMealPlanItem();
  const deleteItem = useDeleteMealPlanItem();

  // Moving between months and weeks keeps the calendar on screen while the next one loads.
  const showMonth = (month: YearMonth) => startTransition(() => setShownMonth(month));
  const showWeek = (sunday: Date) => startTransition(() => setWeekStart(sunday));
  const showToday = () => {
    const today = new Date();
    startTransition(() => {
      setShownMonth(monthOf(today));
      setWeekStart(startOfWeek(today));
    });
  };
  const openPicker = (day: Date) => {
    setSelectedDay(day);
    setPickerOpen(true);
  };
  const openRecipe = (recipeId: RecipeId) => navigate(recipeLink(recipeId));
  const addPicked = (recipeId: RecipeId, mealType: string) => {
    if (selectedDay && planId) addItem(planId, recipeId, toDateKey(selectedDay), mealType);
  };

  const listedDay = selectedDay ?? startOfDay(new Date());
  const selectedMeals = useMemo(
    () => (selectedDay ? (monthMeals.get(toDateKey(selectedDay)) ?? noMeals) : noMeals),
    [monthMeals, selectedDay],
  );
  const listedMeals = selectedDay ? selectedMeals : (monthMeals.get(toDateKey(listedDay)) ?? noMeals);

  return (
    <div className="flex min-h-full flex-col gap-3 px-3 pb-4 pt-[calc(var(--safe-top)+0.75rem)] sm:px-4 md:pt-[calc(var(--safe-top)+1rem)]">
      <header className="flex items-center justify-between gap-2">
        <h1 className="font-heading text-2xl sm:text-3xl">Meal Plans</h1>
        <div className="flex items-center gap-2">
          <ToggleGroup
            type="single"
            variant="outline"
            size="sm"
            value={view}
            onValueChange={(value) => value && setView(value as CalendarView)}
          >
            <ToggleGroupItem value="month" aria-label="Month view">
              <CalendarDays />
            </ToggleGroupItem>
            <ToggleGroupItem value="week" aria-label="Week view">
              <CalendarRange />
            </ToggleGroupItem>
          </ToggleGroup>
          <Button variant="outline" size="sm" onClick={() => setGroceryOpen(true)} aria-label="Add to Grocery List">
            <List />
            <span className="hidden sm:inline">Add to Grocery List</span>
          </Button>
        </div>
      </header>

      {view === "month" ? (
        <MonthView
          month={shownMonth}
          meals={monthMeals}
          compact={compact}
          selectedDay={selectedDay}
          onPrevious={() => showMonth(addMonths(shownMonth, -1))}
          onNext={() => showMonth(addMonths(shownMonth, 1))}
          onToday={showToday}
          onDayClick={(day) => {
            setSelectedDay(day);
            if (!compact) setDaySheetOpen(true);
          }}
          onAddMeal={openPicker}
          onDeleteMeal={deleteItem}
        />
      ) : (
        <WeekView
          sunday={weekStart}
          meals={weekMeals}
          compact={compact}
          onPrevious={() => showWeek(addDays(weekStart, -7))}
          onNext={() => showWeek(addDays(weekStart, 7))}
          onToday={showToday}
          onAddMeal={openPicker}
          onDeleteMeal={deleteItem}
        />
      )}

      {compact && view === "month" && (
        <SelectedDayMeals
          date={listedDay}
          meals={listedMeals}
          onAddMeal={() => openPicker(selectedDay ?? startOfDay(new Date()))}
          onDeleteMeal={deleteItem}
          onOpenRecipe={openRecipe}
        />
      )}

      <RecipePickerDialog
        open={pickerOpen}
        onOpenChange={setPickerOpen}
        onSelect={addPicked}
        allRecipeIds={recipeIds}
        mealTypes={mealTypes}
        title="Add Recipe to Meal Plan"
        {...(selectedDay ? { date: selectedDay } : {})}
      />
      <MealPlanToGroceryDialog
        open={groceryOpen}
        onOpenChange={setGroceryOpen}
        startDate={monthRange.first}
        endDate={monthRange.last}
      />
      <Sheet open={daySheetOpen && selectedDay !== null} onOpenChange={setDaySheetOpen}>
        <SheetContent side="right" className="w-full sm:w-[380px] sm:max-w-[380px]">
          <SheetTitle className="sr-only">Day detail</SheetTitle>
          {selectedDay && (
            <DayDetailPanel
              date={selectedDay}
              meals={selectedMeals}
              onAddMeal={() => {
                setDaySheetOpen(false);
                setPickerOpen(true);
              }}
              onDeleteMeal={deleteItem}
              onOpenRecipe={openRecipe}
            />
          )}
        </SheetContent>
      </Sheet>
    </div>
  );
};

const MealPlansSkeleton = () => (
  <div className="flex h-full flex-col gap-3 p-4 pt-[calc(var(--safe-top)+1rem)]">
    <Skeleton className="h-9 w-48" />
    <Skeleton className="min-h-64 flex-1" />
  </div>
);

/** The frame wraps every screen in its page-level error boundary. */
export const MealPlansPage = () => (
  <Suspense fallback={<MealPlansSkeleton />}>
    <MealPlans />
  </Suspense>
);

