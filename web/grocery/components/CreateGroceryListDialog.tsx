import { Plus } from "lucide-react";
import { useState } from "react";
import { Button, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, DialogTrigger, Input, useFieldProblem } from "../../ui";
import { useCreateGroceryList, useGroceryLists } from "../hooks/groceryListHooks";
import { listNameProblem } from "../listNames";

export const CreateGroceryListDialog = () => {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const createList = useCreateGroceryList();
  const problem = listNameProblem(name, useGroceryLists());
  const { fieldProps, message } = useFieldProblem(problem);
  const create = () => {
    const trimmed = name.trim();
    if (!trimmed || problem) return;
    createList(trimmed);
    setName("");
    setOpen(false);
  };
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <Button size="sm" variant="outline">
          <Plus />
          <span className="max-[359px]:sr-only">New List</span>
        </Button>
      </DialogTrigger>
      <DialogContent className="sm:max-w-sm">
        <DialogHeader>
          <DialogTitle>Create New Grocery List</DialogTitle>
        </DialogHeader>
        <Input
          placeholder="List name..."
          aria-label="List name"
          {...fieldProps}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && create()}
        />
        {message}
        <DialogFooter>
          <Button disabled={problem !== undefined} onClick={create}>Create List</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
};
