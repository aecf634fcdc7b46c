import { ChevronLeft, ChevronRight } from "lucide-react";
import { Button } from "../../ui";

interface CalendarCardHeaderProps {
  readonly title: string;
  readonly unit: "month" | "week";
  readonly onPrevious: () => void;
  readonly onToday: () => void;
  readonly onNext: () => void;
}

export const CalendarCardHeader = ({ title, unit, onPrevious, onToday, onNext }: CalendarCardHeaderProps) => (
  <div className="flex items-center justify-between gap-2 border-b px-3 py-2">
    <h2 className="truncate font-heading text-lg sm:text-xl" data-slot="calendar-title">
      {title}
    </h2>
    <div className="flex shrink-0 items-center gap-1">
      <Button variant="ghost" size="icon-sm" aria-label={`Previous ${unit}`} onClick={onPrevious}>
        <ChevronLeft />
      </Button>
      <Button variant="outline" size="sm" onClick={onToday}>
        Today
      </Button>
      <Button variant="ghost" size="icon-sm" aria-label={`Next ${unit}`} onClick={onNext}>
        <ChevronRight />
      </Button>
    </div>
  </div>
);
