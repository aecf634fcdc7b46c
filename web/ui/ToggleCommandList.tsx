import { Command, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList } from "./Command";
import { cn } from "./utils";

export interface ToggleCommandListProps {
  readonly items: ReadonlyArray<string>;
  readonly selected: ReadonlyArray<string>;
  readonly onToggle: (item: string) => void;
  readonly placeholder: string;
  readonly emptyText: string;
}

/** A searchable list of texts, each with a box showing "✓" while chosen; choosing one toggles it. */
export function ToggleCommandList({ items, selected, onToggle, placeholder, emptyText }: ToggleCommandListProps) {
  return (
    <Command>
      <CommandInput placeholder={placeholder} />
      <CommandList>
        <CommandEmpty>{emptyText}</CommandEmpty>
        <CommandGroup>
          {items.map((item) => {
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
