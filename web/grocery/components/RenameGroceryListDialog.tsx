import { useEffect, useState } from "react";
import type { GroceryListId } from "../../data";
import { Button, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input, useFieldProblem } from "../../ui";
import { useGroceryLists, useUpdateGroceryList } from "../hooks/groceryListHooks";
import { listNameProblem } from "../listNames";

interface RenameGroceryListDialogProps {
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
  const problem = listNameProblem(name, useGroceryLists(), listId);
  const { fieldProps, message } = useFieldProblem(problem);
  // A name over its limit or another list's keeps the dialog open, with what is wrong said under it.
  const rename = () => {
    if (problem) return;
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
          {...fieldProps}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && rename()}
        />
        {message}
        <DialogFooter>
          <Button disabled={problem !== undefined} onClick={rename}>Rename</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
};
