import type { ReactNode } from "react";
import { Popover, PopoverContent, PopoverTrigger } from "./Popover";
import { ToggleCommandList } from "./ToggleCommandList";
import { cn } from "./utils";

interface TagPickerProps {
  readonly allTags: ReadonlyArray<string>;
  readonly selected: ReadonlyArray<string>;
  readonly onToggle: (tag: string) => void;
  /** The button that opens the list; it shows the choice as its place needs. */
  readonly children: ReactNode;
  readonly open?: boolean;
  readonly onOpenChange?: (open: boolean) => void;
  readonly listClassName?: string;
}

/** A button opening a searchable list of tags, where choosing a tag toggles it. */
export const TagPicker = ({ allTags, selected, onToggle, children, open, onOpenChange, listClassName = "w-64" }: TagPickerProps) => (
  <Popover {...(open === undefined ? {} : { open })} {...(onOpenChange ? { onOpenChange } : {})}>
    <PopoverTrigger asChild>{children}</PopoverTrigger>
    <PopoverContent className={cn(listClassName, "p-0")} align="start">
      <ToggleCommandList items={allTags} selected={selected} onToggle={onToggle} placeholder="Search tags..." emptyText="No tags found." />
    </PopoverContent>
  </Popover>
);
