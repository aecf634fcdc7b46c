import type { GroceryListId } from "../../data";
import { useGroceryListView } from "../hooks/groceryListView";
import { AddItemField } from "./AddItemField";
import { GroceryListBody } from "./GroceryListBody";

/** The phone layout: a progress bar, the add field (aisles always resolved) and the aisles. */
export const CompactGroceryList = ({ listId }: { readonly listId: GroceryListId }) => {
  const view = useGroceryListView(listId);
  const percent = view.totalItems === 0 ? 0 : (view.checkedItems / view.totalItems) * 100;
  return (
    <div className="space-y-4">
      <div className="flex items-center gap-3">
        <div className="h-2 flex-1 overflow-hidden rounded-full bg-muted" role="progressbar" aria-label="Items checked" aria-valuemin={0} aria-valuemax={100}
          aria-valuenow={Math.round(percent)} aria-valuetext={`${view.checkedItems} of ${view.totalItems} checked`}>
          <div className="h-full rounded-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
        </div>
        <span className="text-sm tabular-nums text-muted-foreground">{view.checkedItems}/{view.totalItems}</span>
      </div>
      <AddItemField view={view} />
      <GroceryListBody view={view} />
    </div>
  );
};
