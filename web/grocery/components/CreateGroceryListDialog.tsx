import { Plus } from "lucide-react";
import { useState } from "react";
import { Button, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, DialogTrigger, Input } from "../../ui";
import { useCreateGroceryList } from "../hooks/groceryListHooks";

export const CreateGroceryListDialog = () => {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const createList = useCreateGroceryList();
  const create = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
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
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && create()}
        />
        <DialogFooter>
          <Button onClick={create}>Create List</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
};
