import { MoreHorizontalIcon } from "lucide-react";
import { toast } from "sonner";
import type { RecipeDetail } from "../../data";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../ui";
import { printRecipe, recipeToPlainText } from "../recipeText";

interface RecipeActionsProps {
  readonly recipe: RecipeDetail;
  readonly onDelete: () => void;
}

const copyAsText = async (recipe: RecipeDetail) => {
  try {
    await navigator.clipboard.writeText(recipeToPlainText(recipe));
    toast.success("Recipe copied to clipboard");
  } catch (error) {
    console.warn("Copying the recipe failed:", error);
  }
};

export function RecipeActions({ recipe, onDelete }: RecipeActionsProps) {
  return (
    <div className="flex items-center gap-2">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="outline" size="icon" aria-label="More options">
            <MoreHorizontalIcon />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem onSelect={() => printRecipe(recipe)}>Print Recipe</DropdownMenuItem>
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
