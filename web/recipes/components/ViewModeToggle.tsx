import { LayoutGrid, List } from "lucide-react";
import { ToggleGroup, ToggleGroupItem, Tooltip, TooltipContent, TooltipTrigger } from "../../ui";

export type ViewMode = "grid" | "list";

const modes = [
  { value: "grid", label: "Grid view", Icon: LayoutGrid },
  { value: "list", label: "List view", Icon: List },
] as const;

export function ViewModeToggle({ value, onChange }: { readonly value: ViewMode; readonly onChange: (mode: ViewMode) => void }) {
  return (
    <ToggleGroup
      type="single"
      variant="outline"
      size="sm"
      value={value}
      // Choosing the pressed mode again would empty the group; the mode stays.
      onValueChange={(mode) => (mode === "grid" || mode === "list") && onChange(mode)}
    >
      {modes.map(({ value: mode, label, Icon }) => (
        <Tooltip key={mode}>
          <TooltipTrigger asChild>
            <ToggleGroupItem value={mode} aria-label={label}>
              <Icon aria-hidden />
            </ToggleGroupItem>
          </TooltipTrigger>
          <TooltipContent>{label}</TooltipContent>
        </Tooltip>
      ))}
    </ToggleGroup>
  );
}
