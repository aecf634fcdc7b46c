import { Tag } from "lucide-react";
import {
  Badge, Button, Command, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList, Popover, PopoverContent,
  PopoverTrigger, cn,
} from "../../ui";

export interface PickerTagFilterProps {
  readonly allTags: ReadonlyArray<string>;
  readonly chosen: ReadonlyArray<string>;
  readonly onToggle: (tag: string) => void;
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
}

export const PickerTagFilter = ({ allTags, chosen, onToggle, open, onOpenChange }: PickerTagFilterProps) => (
  <Popover open={open} onOpenChange={onOpenChange}>
    <PopoverTrigger asChild>
      <Button variant="outline" size="sm">
        <Tag />
        Tags
        {chosen.length > 0 && (
          <Badge variant="secondary" className="ml-0.5 px-1.5 py-0">
            {chosen.length}
          </Badge>
        )}
      </Button>
    </PopoverTrigger>
    <PopoverContent className="w-64 p-0" align="start">
      <Command>
        <CommandInput placeholder="Search tags..." />
        <CommandList>
          <CommandEmpty>No tags found.</CommandEmpty>
          <CommandGroup>
            {allTags.map((tag) => {
              const selected = chosen.includes(tag);
              return (
                <CommandItem key={tag} value={tag} onSelect={() => onToggle(tag)}>
                  <span
                    aria-hidden
                    className={cn(
                      "flex size-4 items-center justify-center rounded-sm border border-primary text-[10px]",
                      selected ? "bg-primary text-primary-foreground" : "opacity-50",
                    )}
                  >
                    {selected ? "✓" : ""}
                  </span>
                  {tag}
                </CommandItem>
              );
            })}
          </CommandGroup>
        </CommandList>
      </Command>
    </PopoverContent>
  </Popover>
);
