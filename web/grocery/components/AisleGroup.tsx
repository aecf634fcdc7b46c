import { ChevronDown, ChevronRight, Trash2 } from "lucide-react";
import { useState } from "react";
import type { GroceryItemId } from "../../data";
import { Badge, Collapsible, CollapsibleContent, CollapsibleTrigger, SwipeActionsRow } from "../../ui";
import { mergedItemRowIds, type GroceryListView } from "../hooks/groceryListView";
import type { AggregatedGroceryItem } from "../mergedView";
import { GroceryItemRow } from "./GroceryItemRow";

interface AisleGroupProps extends Pick<
  GroceryListView, "toggleMergedItem" | "deleteMergedItem" | "handleChangeItemAisle" | "handleRenameItem"
> {
  readonly aisle: string;
  readonly items: ReadonlyArray<AggregatedGroceryItem>;
}

/** The rows of one aisle read as one rounded block. */
const corners = (index: number, count: number) =>
  count === 1 ? "rounded-lg"
    : index === 0 ? "rounded-t-lg rounded-b-none"
      : index === count - 1 ? "rounded-b-lg rounded-t-none"
        : "rounded-none";

export const AisleGroup = ({
  aisle, items, toggleMergedItem, deleteMergedItem, handleChangeItemAisle, handleRenameItem,
}: AisleGroupProps) => {
  const [open, setOpen] = useState(true);
  const checked = items.filter((item) => item.isChecked).length;
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <Collapsible open={open} onOpenChange={setOpen} data-slot="aisle-group" data-aisle={aisle}>
      {/* Ringed inside: the list's scroll area would cut a ring drawn outside. */}
      <CollapsibleTrigger className="flex w-full items-center gap-2 rounded-md px-1 py-2 text-left focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-ring">
        <Chevron className="size-4 text-muted-foreground" />
        <Badge variant={checked === items.length ? "secondary" : "default"}>{aisle}</Badge>
        <span className="text-xs text-muted-foreground">{checked}/{items.length}</span>
      </CollapsibleTrigger>
      <CollapsibleContent className="pl-2">
        <div className="divide-y rounded-lg border">
          {items.map((item, index) => {
            const rowIds: ReadonlyArray<GroceryItemId> = mergedItemRowIds(item);
            return (
              <SwipeActionsRow
                key={item.normalizedItem}
                className={corners(index, items.length)}
                actions={[{
                  key: "delete", label: "Delete", color: "var(--destructive)", icon: <Trash2 className="size-5" />,
                  onClick: () => deleteMergedItem(rowIds),
                }]}
              >
                <GroceryItemRow
                  item={item}
                  onToggle={(ticked) => toggleMergedItem(rowIds, ticked)}
                  onDelete={() => deleteMergedItem(rowIds)}
                  onChangeAisle={(chosen) => handleChangeItemAisle(item, chosen)}
                  onRename={(name) => handleRenameItem(item, name)}
                />
              </SwipeActionsRow>
            );
          })}
        </div>
      </CollapsibleContent>
    </Collapsible>
  );
};
