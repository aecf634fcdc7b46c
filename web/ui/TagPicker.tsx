import { useRef, useState, type ReactNode } from "react";
import { Popover, PopoverContent, PopoverTrigger } from "./Popover";
import { isTabKey, nextTabStop } from "./tabOrder";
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

/**
 * A button opening a searchable list of tags, where choosing a tag toggles it.
 * Tab leaves the list for the control after the button, Shift+Tab for the button:
 * the list holds one stop, its search, which Tab would otherwise come back to.
 */
export function TagPicker({ allTags, selected, onToggle, children, open, onOpenChange, listClassName = "w-64" }: TagPickerProps) {
  const [ownOpen, setOwnOpen] = useState(false);
  const shown = open ?? ownOpen;
  const setShown = (next: boolean) => {
    if (open === undefined) setOwnOpen(next);
    onOpenChange?.(next);
  };
  const trigger = useRef<HTMLButtonElement>(null);
  const focusOnClose = useRef<HTMLElement | undefined>(undefined);
  return (
    <Popover open={shown} onOpenChange={setShown}>
      <PopoverTrigger asChild ref={trigger}>{children}</PopoverTrigger>
      <PopoverContent
        className={cn(listClassName, "p-0")}
        align="start"
        onKeyDown={(event) => {
          if (!isTabKey(event) || event.altKey || event.ctrlKey || event.metaKey) return;
          event.preventDefault();
          focusOnClose.current = !event.shiftKey && trigger.current ? nextTabStop(trigger.current) : undefined;
          setShown(false);
        }}
        onCloseAutoFocus={(event) => {
          const next = focusOnClose.current;
          focusOnClose.current = undefined;
          if (!next?.isConnected) return;
          event.preventDefault();
          next.focus();
        }}
      >
        <ToggleCommandList items={allTags} selected={selected} onToggle={onToggle} placeholder="Search tags..." emptyText="No tags found." />
      </PopoverContent>
    </Popover>
  );
}
