import { Tag } from "lucide-react";
import { Badge, Button, Popover, PopoverContent, PopoverTrigger, ToggleCommandList } from "../../ui";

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
      <ToggleCommandList items={allTags} selected={chosen} onToggle={onToggle} placeholder="Search tags..." emptyText="No tags found." />
    </PopoverContent>
  </Popover>
);
