import type { ReactNode } from "react";
import { GroceryListChoice, useAddRecipeIngredientsToList } from "../../grocery";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../ui";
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
  const addLines = useAddRecipeIngredientsToList();
  const addTo = (listId: string) => {
    for (const recipe of recipes) addLines(listId, recipe.id, recipe.title, recipe.ingredients);
    onOpenChange(false);
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Add to Grocery List</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {children}
        <GroceryListChoice onChoose={addTo} />
      </DialogContent>
    </Dialog>
  );
};
