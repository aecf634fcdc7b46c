import { useState, type ReactNode } from "react";
import { List, Plus } from "lucide-react";
import { useAddRecipeIngredientsToList, useCreateGroceryList, useGroceryLists } from "../../grocery";
import {
  Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, ScrollArea, Separator,
} from "../../ui";
import type { PlannedRecipe } from "../plannedRecipes";

export interface RecipesToGroceryListProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly recipes: ReadonlyArray<PlannedRecipe>;
  readonly description: string;
  readonly children?: ReactNode;
}

/**
 * Sends several recipes' lines to a chosen or a new list. All inserts happen in one
 * handler, so they reach the store as one batch; the list merges like items when shown.
 */
export const RecipesToGroceryList = ({ open, onOpenChange, recipes, description, children }: RecipesToGroceryListProps) => {
  const lists = useGroceryLists();
  const addLines = useAddRecipeIngredientsToList();
  const createList = useCreateGroceryList();
  const [newName, setNewName] = useState("");

  const addTo = (listId: string) => {
    for (const recipe of recipes) addLines(listId, recipe.id, recipe.title, recipe.ingredients);
    onOpenChange(false);
  };
  const createAndAdd = () => {
    const name = newName.trim();
    if (!name) return;
    addTo(createList(name));
    setNewName("");
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Add to Grocery List</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {children}
        {lists.length > 0 && (
          <div className="space-y-2">
            <h3 className="text-sm font-medium">Select a list</h3>
            <ScrollArea className="max-h-56">
              <div className="flex flex-col gap-1">
                {lists.map((list) => (
                  <Button key={list.id} variant="ghost" className="justify-start" onClick={() => addTo(list.id)}>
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
              value={newName}
              onChange={(event) => setNewName(event.target.value)}
              onKeyDown={(event) => event.key === "Enter" && createAndAdd()}
            />
            <Button size="icon" aria-label="Create list" disabled={!newName.trim()} onClick={createAndAdd}>
              <Plus />
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
};
