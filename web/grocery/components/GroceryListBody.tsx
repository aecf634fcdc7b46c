import type { GroceryListView } from "../hooks/groceryListView";
import { AisleGroup } from "./AisleGroup";

/** The aisles of a list in the shop's order, or the empty text. */
export const GroceryListBody = ({ view }: { readonly view: GroceryListView }) => {
  if (view.mergedItems.length === 0) {
    return (
      <div className="py-10 text-center">
        <p className="font-medium">No items yet</p>
        <p className="text-sm text-muted-foreground">Add items manually or from your recipes</p>
      </div>
    );
  }
  return (
    <div className="space-y-1">
      {view.sortedAisles.map((aisle) => (
        <AisleGroup
          key={aisle}
          aisle={aisle}
          items={view.itemsByAisle.get(aisle) ?? []}
          toggleMergedItem={view.toggleMergedItem}
          deleteMergedItem={view.deleteMergedItem}
          handleChangeItemAisle={view.handleChangeItemAisle}
          handleRenameItem={view.handleRenameItem}
        />
      ))}
    </div>
  );
};
