import { Plus } from "lucide-react";
import type { ReactNode } from "react";
import { Button, Input, useFieldProblem } from "../../ui";
import type { GroceryListView } from "../hooks/groceryListView";

/** The field for a hand-typed item; Enter or the plus button adds it. A refused item's reason shows under it. */
export const AddItemField = ({ view, children }: { readonly view: GroceryListView; readonly children?: ReactNode }) => {
  const { fieldProps, message } = useFieldProblem(view.addItemError, "add-item-error");
  return (
    <div className="space-y-1">
      <div className="flex items-center gap-2">
        <Input
          placeholder="Add an item..."
          aria-label="New item"
          {...fieldProps}
          value={view.newItem}
          onChange={(event) => view.setNewItem(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && view.handleAddItem()}
        />
        {children}
        <Button size="icon" aria-label="Add item" onClick={view.handleAddItem}>
          <Plus />
        </Button>
      </div>
      {message}
    </div>
  );
};
