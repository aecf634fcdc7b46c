import type { MenuId } from "../../data";
import { useScreenDialogs } from "../../screenDialogs";
import { useMenuRecipesWithIngredients } from "../hooks/menuHooks";
import { ingredientLineCount } from "../plannedRecipes";

interface MenuToGroceryDialogProps {
  readonly menuId: MenuId;
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
}

export const MenuToGroceryDialog = ({ menuId, open, onOpenChange }: MenuToGroceryDialogProps) => {
  const recipes = useMenuRecipesWithIngredients(menuId);
  const { AddRecipesToGroceryList } = useScreenDialogs();
  return (
    <AddRecipesToGroceryList
      open={open}
      onOpenChange={onOpenChange}
      recipes={recipes}
      description={`Add ${ingredientLineCount(recipes)} ingredients from ${recipes.length} recipes to a grocery list`}
    />
  );
};
