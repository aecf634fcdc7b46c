import { Suspense, type ReactNode } from "react";
import { toast } from "sonner";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../ui";
import { groceryLines, type IngredientLine } from "../groceryOperations";
import { useAddRecipeIngredientsToList } from "../hooks/groceryListHooks";
import { GroceryListChoice } from "./GroceryListChoice";

interface RecipeForGroceries {
  readonly id: string;
  readonly title: string;
  readonly ingredients: ReadonlyArray<IngredientLine>;
}

interface AddRecipesToGroceryListDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly recipes: ReadonlyArray<RecipeForGroceries>;
  readonly description: ReactNode;
  readonly children?: ReactNode;
}

/**
 * Sends recipes' lines to a chosen or a new list. All inserts happen in one
 * handler, so they reach the store as one batch; like items are merged only
 * when the list is shown.
 */
export const AddRecipesToGroceryListDialog = ({ open, onOpenChange, recipes, description, children }: AddRecipesToGroceryListDialogProps) => {
  const addLines = useAddRecipeIngredientsToList();
  const addTo = (listId: string, listName: string) => {
    for (const recipe of recipes) addLines(listId, recipe.id, recipe.title, recipe.ingredients);
    onOpenChange(false);
    const what = recipes.length === 1 ? recipes[0]!.title : `${recipes.length} recipes`;
    // Said plainly, so an empty recipe is not taken for one whose lines were added.
    if (recipes.every((recipe) => groceryLines(recipe.ingredients).length === 0))
      toast.info(`Nothing added to ${listName}`, { description: recipes.length === 1 ? `${what} has no ingredient lines` : `${what} with no ingredient lines` });
    else toast.success(`Added to ${listName}`, { description: what });
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Add to Grocery List</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {children}
        {/* The lists load here: a boundary further out would hide the screen behind, and its focus with it. */}
        <Suspense fallback={null}>
          <GroceryListChoice onChoose={addTo} />
        </Suspense>
      </DialogContent>
    </Dialog>
  );
};

interface AddToGroceryListDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly recipeId: string;
  readonly recipeName: string;
  readonly ingredients: ReadonlyArray<IngredientLine>;
}

/** One recipe's lines to a list. */
export const AddToGroceryListDialog = ({ open, onOpenChange, recipeId, recipeName, ingredients }: AddToGroceryListDialogProps) => (
  <AddRecipesToGroceryListDialog
    open={open}
    onOpenChange={onOpenChange}
    recipes={[{ id: recipeId, title: recipeName, ingredients }]}
    description={`Add ${groceryLines(ingredients).length} ingredients from "${recipeName}" to a grocery list`}
  />
);
