import { useMemo } from "react";
import { Command, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList } from "./Command";
import { cn } from "./utils";

interface ToggleCommandListProps {
  readonly items: ReadonlyArray<string>;
  readonly selected: ReadonlyArray<string>;
  readonly onToggle: (item: string) => void;
  readonly placeholder: string;
  readonly emptyText: string;
}

/** In reading order, as the recipes are: "breakfast, Cookies, Eggs", not capitals first. */
export const readingOrder = (items: ReadonlyArray<string>): string[] =>
  [...items].sort((a, b) => a.localeCompare(b, undefined, { sensitivity: "base" }) || a.localeCompare(b));

/** A searchable list of texts, each with a box showing "✓" while chosen; choosing one toggles it. */
export function ToggleCommandList({ items, selected, onToggle, placeholder, emptyText }: ToggleCommandListProps) {
  const ordered = useMemo(() => readingOrder(items), [items]);
  return (
    <Command>
      <CommandInput placeholder={placeholder} />
      <CommandList>
        <CommandEmpty>{emptyText}</CommandEmpty>
        <CommandGroup>
          {ordered.map((item) => {
            const on = selected.includes(item);
            return (
              <CommandItem key={item} value={item} onSelect={() => onToggle(item)}>
                <span
                  aria-hidden
                  className={cn(
                    "flex size-4 shrink-0 items-center justify-center rounded-sm border text-[0.7rem] leading-none",
                    on ? "border-primary bg-primary text-primary-foreground" : "border-input",
                  )}
                >
                  {on ? "✓" : null}
                </span>
                <span className="truncate">{item}</span>
              </CommandItem>
            );
          })}
        </CommandGroup>
      </CommandList>
    </Command>
  );
}
