import { ArrowDown, ArrowUp } from "lucide-react";
import { Button, cn, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../ui";
import { sortOptions, type SortDirection, type SortField } from "../library/sortOptions";

interface SortSelectorProps {
  readonly value: SortField;
  readonly direction: SortDirection;
  readonly onChange: (field: SortField, direction: SortDirection) => void;
  readonly className?: string;
}

export function SortSelector({ value, direction, onChange, className }: SortSelectorProps) {
  const title = direction === "asc" ? "Ascending" : "Descending";
  return (
    <div className={cn("flex items-center gap-1", className)}>
      <Select
        value={value}
        onValueChange={(field) => {
          const option = sortOptions.find((o) => o.value === field);
          if (option) onChange(option.value, option.defaultDir);
        }}
      >
        <SelectTrigger size="sm" aria-label="Sort by" className="w-40 bg-card">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {sortOptions.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <Button
        type="button"
        size="icon-sm"
        variant="outline"
        title={title}
        aria-label={title}
        onClick={() => onChange(value, direction === "asc" ? "desc" : "asc")}
      >
        {direction === "asc" ? <ArrowUp aria-hidden /> : <ArrowDown aria-hidden />}
      </Button>
    </div>
  );
}
