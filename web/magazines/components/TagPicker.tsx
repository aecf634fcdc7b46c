import { Tag } from "lucide-react";
import { useState } from "react";
import {
  Badge, Button, Command, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList, Popover, PopoverContent,
  PopoverTrigger, cn,
} from "../../ui";

export interface TagPickerProps {
  readonly allTags: ReadonlyArray<string>;
  readonly selected: ReadonlyArray<string>;
  readonly onChange: (tags: ReadonlyArray<string>) => void;
  readonly id?: string;
}

/** A button showing the chosen tags, opening a searchable list where choosing a tag toggles it. */
export const TagPicker = ({ allTags, selected, onChange, id }: TagPickerProps) => {
  const [open, setOpen] = useState(false);
  const toggle = (tag: string) =>
    onChange(selected.includes(tag) ? selected.filter((t) => t !== tag) : [...selected, tag]);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button id={id} variant="outline" className="h-auto min-h-9 w-full justify-start gap-1.5 font-normal">
          <Tag className="text-muted-foreground" aria-hidden />
          {selected.length === 0 ? (
            <span className="text-muted-foreground">Select tags...</span>
          ) : (
            <span className="flex flex-wrap gap-1">
              {selected.slice(0, 3).map((tag) => <Badge key={tag} variant="secondary">{tag}</Badge>)}
              {selected.length > 3 ? <Badge variant="outline">+{selected.length - 3} more</Badge> : null}
            </span>
          )}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-(--radix-popover-trigger-width) p-0" align="start">
        <Command>
          <CommandInput placeholder="Search tags..." />
          <CommandList>
            <CommandEmpty>No tags found.</CommandEmpty>
            <CommandGroup>
              {allTags.map((tag) => {
                const chosen = selected.includes(tag);
                return (
                  <CommandItem key={tag} value={tag} onSelect={() => toggle(tag)} data-checked={chosen || undefined}>
                    <span
                      aria-hidden
                      className={cn(
                        "flex size-4 items-center justify-center rounded-sm border text-[0.65rem]",
                        chosen ? "border-primary bg-primary text-primary-foreground" : "border-muted-foreground/40",
                      )}
                    >
                      {chosen ? "✓" : ""}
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
};
