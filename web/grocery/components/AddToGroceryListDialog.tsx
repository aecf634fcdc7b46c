import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../ui";
import { groceryLines, type IngredientLine } from "../groceryOperations";
import { useAddRecipeIngredientsToList } from "../hooks/groceryListHooks";
import { GroceryListChoice } from "./GroceryListChoice";

export interface AddToGroceryListDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly recipeId: string;
  readonly recipeName: string;
  readonly ingredients: ReadonlyArray<IngredientLine>;
}

/** Sends a recipe's lines to a chosen or a new list; like items are merged only when the list is shown. */
export const AddToGroceryListDialog = ({ open, onOpenChange, recipeId, recipeName, ingredients }: AddToGroceryListDialogProps) => {
  const addLines = useAddRecipeIngredientsToList();
  const addTo = (listId: string) => {
    addLines(listId, recipeId, recipeName, ingredients);
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Add to Grocery List</DialogTitle>
          <DialogDescription>
            Add {groceryLines(ingredients).length} ingredients from "{recipeName}" to a grocery list
          </DialogDescription>
        </DialogHeader>
        <GroceryListChoice onChoose={addTo} />
      </DialogContent>
    </Dialog>
  );
};
