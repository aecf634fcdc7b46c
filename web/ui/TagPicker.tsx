import { Tag } from "lucide-react";
import { useState } from "react";
import { Badge, Button, Popover, PopoverContent, PopoverTrigger, ToggleCommandList } from "../../ui";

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
        <ToggleCommandList items={allTags} selected={selected} onToggle={toggle} placeholder="Search tags..." emptyText="No tags found." />
      </PopoverContent>
    </Popover>
  );
};
