import { Suspense, startTransition, useState } from "react";
import { CalendarIcon } from "lucide-react";
import { toast } from "sonner";
import { mealTypes, useViewportClass } from "../../data";
import type { ScheduleRecipeDialogProps } from "../../screenDialogs";
import {
  Button, Calendar, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Label, Select, SelectContent,
  SelectItem, SelectTrigger, SelectValue, Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle, Skeleton,
} from "../../ui";
import { monthOf, startOfDay, toDateKey } from "../calendar/dates";
import { longDayTitle, slotLabel } from "../calendar/dateTexts";
import { useAddMealPlanItem, useCreateMealPlanForMonth, useMealPlanIdForMonth } from "../hooks/mealPlanHooks";

const ScheduleForm = ({ recipeId, recipeName, onOpenChange }: Omit<ScheduleRecipeDialogProps, "open">) => {
  const [mealType, setMealType] = useState<string>("dinner");
  const [day, setDay] = useState<Date | undefined>(() => startOfDay(new Date()));
  const month = monthOf(day ?? new Date());
  const planId = useMealPlanIdForMonth(month.year, month.month);
  const createPlan = useCreateMealPlanForMonth();
  const addItem = useAddMealPlanItem();

  const schedule = () => {
    if (!day) return;
    const plan = planId ?? createPlan(month.year, month.month);
    addItem(plan, recipeId, toDateKey(day), mealType);
    toast.success(`Scheduled "${recipeName}" for ${mealType}`, { description: longDayTitle(day) });
    onOpenChange(false);
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="space-y-2">
        <Label htmlFor="schedule-meal-type">Meal Type</Label>
        <Select value={mealType} onValueChange={setMealType}>
          <SelectTrigger id="schedule-meal-type" className="w-full">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {mealTypes.map((type) => (
              <SelectItem key={type} value={type}>
                {slotLabel(type)}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <Calendar
        mode="single"
        selected={day}
        // Another month's plan is looked up while the calendar keeps showing.
        onSelect={(picked) => startTransition(() => setDay(picked))}
        defaultMonth={day}
        showOutsideDays
        className="mx-auto rounded-md border"
      />
      <Button className="w-full" disabled={!day} onClick={schedule}>
        <CalendarIcon />
        Schedule
      </Button>
    </div>
  );
};

const title = "Schedule on Meal Plan";

/** Schedules one recipe on a picked day, making that month's plan when it has none. */
export const ScheduleMealDialog = ({ open, onOpenChange, recipeId, recipeName }: ScheduleRecipeDialogProps) => {
  const description = `Add “${recipeName}” to your meal plan`;
  const form = open && (
    <Suspense fallback={<Skeleton className="h-96 w-full" />}>
      <ScheduleForm recipeId={recipeId} recipeName={recipeName} onOpenChange={onOpenChange} />
    </Suspense>
  );
  if (useViewportClass() === "mobile")
    return (
      <Sheet open={open} onOpenChange={onOpenChange}>
        <SheetContent side="bottom" className="rounded-t-2xl px-4 pb-4">
          <SheetHeader className="px-0">
            <SheetTitle>{title}</SheetTitle>
            <SheetDescription>{description}</SheetDescription>
          </SheetHeader>
          {form}
        </SheetContent>
      </Sheet>
    );
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {form}
      </DialogContent>
    </Dialog>
  );
};
