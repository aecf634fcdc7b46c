import { Badge, cn } from "../../ui";
import type { MenuSummary } from "../menuEntries";
import { recipeCountText } from "../recipeCount";

interface MenuCardProps {
  readonly menu: MenuSummary;
  readonly selected: boolean;
  readonly onSelect: () => void;
}

export const MenuCard = ({ menu, selected, onSelect }: MenuCardProps) => (
  <button
    type="button"
    onClick={onSelect}
    aria-pressed={selected}
    data-slot="menu-card"
    className={cn(
      "w-full rounded-xl border bg-card p-3 text-left shadow-xs transition-[box-shadow,transform] hover:shadow-md active:scale-[0.98]",
      selected && "ring-2 ring-primary",
    )}
  >
    <div className="truncate font-medium">{menu.name}</div>
    <div className="mt-1 flex items-center gap-2 text-xs text-muted-foreground">
      {menu.occasion && <Badge variant="secondary">{menu.occasion}</Badge>}
      <span>{recipeCountText(menu.itemCount)}</span>
    </div>
  </button>
);
