import { List, Plus } from "lucide-react";
import { useState } from "react";
import { Button, Input, ScrollArea, Separator, useFieldProblem } from "../../ui";
import { useCreateGroceryList, useGroceryLists } from "../hooks/groceryListHooks";
import { listNameProblem } from "../listNames";

interface GroceryListChoiceProps {
  /** Called with the chosen list, or with the new list once it is made, and its name. */
  readonly onChoose: (listId: string, listName: string) => void;
}

/** "Select a list" over the lists, then "Or create a new list"; shared by the dialogs that send lines. */
export const GroceryListChoice = ({ onChoose }: GroceryListChoiceProps) => {
  const lists = useGroceryLists();
  const createList = useCreateGroceryList();
  const [newName, setNewName] = useState("");
  const problem = listNameProblem(newName, lists);
  const { fieldProps, message } = useFieldProblem(problem);

  const createAndChoose = () => {
    const name = newName.trim();
    if (!name || problem) return;
    onChoose(createList(name), name);
    setNewName("");
  };

  return (
    <>
      {lists.length > 0 && (
        <div className="space-y-2">
          <h3 className="text-sm font-medium">Select a list</h3>
          <ScrollArea className="max-h-56">
            <div className="flex flex-col gap-1">
              {lists.map((list) => (
                <Button key={list.id} variant="ghost" className="justify-start" onClick={() => onChoose(list.id, list.name)}>
                  <List />
                  <span className="truncate">{list.name}</span>
                </Button>
              ))}
            </div>
          </ScrollArea>
        </div>
      )}
      <Separator />
      <div className="space-y-2">
        <h3 className="text-sm font-medium">Or create a new list</h3>
        <div className="flex gap-2">
          <Input
            placeholder="New list name..."
            aria-label="New list name"
            {...fieldProps}
            value={newName}
            onChange={(event) => setNewName(event.target.value)}
            onKeyDown={(event) => event.key === "Enter" && createAndChoose()}
          />
          <Button size="icon" aria-label="Create list" disabled={!newName.trim() || problem !== undefined} onClick={createAndChoose}>
            <Plus />
          </Button>
        </div>
        {message}
      </div>
    </>
  );
};
