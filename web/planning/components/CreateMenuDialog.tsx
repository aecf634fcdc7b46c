import { useState } from "react";
import { Plus } from "lucide-react";
import { textTooLong, writeTooLarge, type MenuId } from "../../data";
import { Button, Dialog, DialogContent, DialogHeader, DialogTitle, DialogTrigger, Input, Label, useFieldProblem } from "../../ui";
import { useCreateMenu } from "../hooks/menuHooks";
import { menuRecord } from "../menuOperations";

/** Makes a menu; `onCreated` receives it, so the screen can show it at once. */
export const CreateMenuDialog = ({ onCreated }: { readonly onCreated: (menuId: MenuId) => void }) => {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const [occasion, setOccasion] = useState("");
  const createMenu = useCreateMenu();
  const nameProblem = useFieldProblem(textTooLong("A menu name", name.trim()));
  const occasionProblem = useFieldProblem(writeTooLarge("An occasion", menuRecord(name.trim(), occasion.trim())));
  const refused = nameProblem.message !== null || occasionProblem.message !== null;
  const create = () => {
    const trimmed = name.trim();
    if (!trimmed || refused) return;
    onCreated(createMenu(trimmed, occasion.trim() || undefined));
    setName("");
    setOccasion("");
    setOpen(false);
  };
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogTrigger asChild>
        <Button size="sm" aria-label="New Menu">
          <Plus />
          <span className="hidden sm:inline">New Menu</span>
        </Button>
      </DialogTrigger>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Create New Menu</DialogTitle>
        </DialogHeader>
        <form
          className="flex flex-col gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            create();
          }}
        >
          <div className="space-y-2">
            <Label htmlFor="menu-name">Menu Name</Label>
            <Input
              id="menu-name"
              placeholder="e.g., Thanksgiving Dinner 2024"
              {...nameProblem.fieldProps}
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
            {nameProblem.message}
          </div>
          <div className="space-y-2">
            <Label htmlFor="menu-occasion">Occasion (optional)</Label>
            <Input
              id="menu-occasion"
              placeholder="e.g., Holiday, Dinner Party, BBQ"
              {...occasionProblem.fieldProps}
              value={occasion}
              onChange={(event) => setOccasion(event.target.value)}
            />
            {occasionProblem.message}
          </div>
          <Button type="submit" className="w-full" disabled={!name.trim() || refused}>
            Create Menu
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
};
