import { useScreenDialogs } from "../../screenDialogs";
import type { DateKey } from "../calendar/dates";
import { usePlannedRecipesWithIngredients } from "../hooks/mealPlanHooks";
import { ingredientLineCount } from "../plannedRecipes";

interface MealPlanToGroceryDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly startDate: DateKey;
  readonly endDate: DateKey;
}

/** Every planned recipe of the range, a recipe planned twice sent twice; the list merges them. */
export const MealPlanToGroceryDialog = ({ open, onOpenChange, startDate, endDate }: MealPlanToGroceryDialogProps) => {
  const recipes = usePlannedRecipesWithIngredients(startDate, endDate);
  const { AddRecipesToGroceryList } = useScreenDialogs();
  return (
    <AddRecipesToGroceryList
      open={open}
      onOpenChange={onOpenChange}
      recipes={recipes}
      description={`Add ${ingredientLineCount(recipes)} ingredients from ${recipes.length} scheduled recipes to a grocery list`}
    >
      {recipes.length > 0 && (
        <div className="space-y-1">
          <h3 className="text-sm font-medium">Recipes to add:</h3>
          <ul className="max-h-32 list-disc overflow-y-auto pl-5 text-sm text-muted-foreground">
            {recipes.map((recipe, index) => (
              <li key={index}>{recipe.title}</li>
            ))}
          </ul>
        </div>
      )}
    </AddRecipesToGroceryList>
  );
};
