import { CalendarIcon, FlameIcon, MoreHorizontalIcon, ShoppingCartIcon } from "lucide-react";
import { Suspense, useState } from "react";
import { toast } from "sonner";
import type { RecipeDetail, RecipeId } from "../../data";
import { clearCookingState, loadCookingStep } from "../../preferences";
import { useScreenDialogs } from "../../screenDialogs";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../ui";
import { printRecipe, recipeToPlainText } from "../recipeOutputs";

/** What the actions have opened: kept by the editor, so the sheet's layouts can move the buttons. */
export interface RecipeActionState {
  readonly cooking: boolean;
  readonly setCooking: (cooking: boolean) => void;
  readonly addingToGroceries: boolean;
  readonly setAddingToGroceries: (open: boolean) => void;
  readonly scheduling: boolean;
  readonly setScheduling: (open: boolean) => void;
}

export const useRecipeActionState = (recipeId: RecipeId): RecipeActionState => {
  // Cooking that was under way when the page closed goes on where it was.
  const [cooking, setCooking] = useState(() => loadCookingStep(recipeId) !== undefined);
  const [addingToGroceries, setAddingToGroceries] = useState(false);
  const [scheduling, setScheduling] = useState(false);
  return { cooking, setCooking, addingToGroceries, setAddingToGroceries, scheduling, setScheduling };
};

interface RecipeActionsProps {
  readonly recipe: RecipeDetail;
  readonly actions: RecipeActionState;
  readonly onDelete: () => void;
}

const printWindowRefused = "The print window could not be opened, so nothing was printed. Try Print Recipe again.";

const print = (recipe: RecipeDetail) => {
  if (!printRecipe(recipe)) toast.error(printWindowRefused);
};

const copyAsText = async (recipe: RecipeDetail) => {
  try {
    await navigator.clipboard.writeText(recipeToPlainText(recipe));
    toast.success("Recipe copied to clipboard");
  } catch (error) {
    console.warn("Copying the recipe failed:", error);
  }
};

export function RecipeActions({ recipe, actions, onDelete }: RecipeActionsProps) {
  const { setCooking, setAddingToGroceries, setScheduling } = actions;
  return (
    <div className="flex items-center gap-2">
      <Button type="button" onClick={() => setCooking(true)}>
        <FlameIcon />
        Cook
      </Button>
      <Button type="button" variant="outline" size="icon" aria-label="Add to grocery list" title="Add to grocery list"
        onClick={() => setAddingToGroceries(true)}>
        <ShoppingCartIcon />
      </Button>
      <Button type="button" variant="outline" size="icon" aria-label="Schedule on meal plan" title="Schedule on meal plan"
        onClick={() => setScheduling(true)}>
        <CalendarIcon />
      </Button>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="outline" size="icon" aria-label="More options">
            <MoreHorizontalIcon />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem onSelect={() => setAddingToGroceries(true)}>Add to Grocery List</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => setScheduling(true)}>Schedule on Meal Plan</DropdownMenuItem>
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => print(recipe)}>Print Recipe</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => void copyAsText(recipe)}>Copy as Text</DropdownMenuItem>
          <DropdownMenuSeparator />
          <DropdownMenuItem variant="destructive" onSelect={onDelete}>
            Delete Recipe
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}

/** The dialogs and cook mode the actions open, drawn over the sheet wherever the buttons stand. */
export function RecipeActionScreens({ recipe, actions }: { readonly recipe: RecipeDetail; readonly actions: RecipeActionState }) {
  const { AddToGroceryList, CookMode, ScheduleMeal } = useScreenDialogs();
  const { cooking, setCooking, addingToGroceries, setAddingToGroceries, scheduling, setScheduling } = actions;
  const stopCooking = () => {
    clearCookingState();
    setCooking(false);
  };
  return (
    <>
      {/* The dialog reads the cook's aisle choices: without a boundary of its own the
          whole sheet waited for them, a second round trip to the store before its title showed. */}
      <Suspense fallback={null}>
        <AddToGroceryList
          open={addingToGroceries}
          onOpenChange={setAddingToGroceries}
          recipeId={recipe.id}
          recipeName={recipe.title}
          ingredients={recipe.ingredients}
        />
      </Suspense>
      {scheduling && (
        <Suspense fallback={null}>
          <ScheduleMeal open onOpenChange={setScheduling} recipeId={recipe.id} recipeName={recipe.title} />
        </Suspense>
      )}
      {cooking && <CookMode recipeId={recipe.id} onClose={stopCooking} />}
    </>
  );
}
