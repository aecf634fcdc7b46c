import type { GroceryListId } from "../../data";
import { cn } from "../../ui";
import type { GroceryListSummary } from "../hooks/groceryListHooks";

interface GroceryListTabsProps {
  readonly lists: ReadonlyArray<GroceryListSummary>;
  readonly selectedId: GroceryListId | undefined;
  readonly onSelect: (id: GroceryListId) => void;
}

export const GroceryListTabs = ({ lists, selectedId, onSelect }: GroceryListTabsProps) => (
  <div role="tablist" className="scrollbar-hide flex gap-4 overflow-x-auto border-b">
    {lists.map((list) => (
      <button
        key={list.id}
        type="button"
        role="tab"
        aria-selected={list.id === selectedId}
        className={cn(
          "shrink-0 border-b-2 border-transparent pb-2 text-sm whitespace-nowrap text-muted-foreground",
          list.id === selectedId && "border-primary font-medium text-foreground",
        )}
        onClick={() => onSelect(list.id)}
      >
        {list.name}
      </button>
    ))}
  </div>
);
