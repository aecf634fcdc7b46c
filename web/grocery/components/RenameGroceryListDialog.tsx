import { useEffect, useState } from "react";
import type { GroceryListId } from "../../data";
import { Button, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input } from "../../ui";
import { useUpdateGroceryList } from "../hooks/groceryListHooks";

export interface RenameGroceryListDialogProps {
  readonly listId: GroceryListId;
  readonly currentName: string;
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
}

export const RenameGroceryListDialog = ({ listId, currentName, open, onOpenChange }: RenameGroceryListDialogProps) => {
  const [name, setName] = useState(currentName);
  const updateList = useUpdateGroceryList(listId);
  useEffect(() => {
    if (open) setName(currentName);
  }, [open, currentName]);
  const rename = () => {
    const trimmed = name.trim();
    if (trimmed && trimmed !== currentName) updateList({ name: trimmed });
    onOpenChange(false);
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-sm">
        <DialogHeader>
          <DialogTitle>Rename Grocery List</DialogTitle>
        </DialogHeader>
        <Input
          autoFocus
          placeholder="List name..."
          aria-label="List name"
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && rename()}
        />
        <DialogFooter>
          <Button onClick={rename}>Rename</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
};
