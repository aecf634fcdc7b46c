import { PlusIcon } from "lucide-react";
import { useLocation, useNavigate } from "react-router";
import { toast } from "sonner";
import { useCreateRecipe } from "../data";
import { Button } from "../ui";
import { openRecipeTarget } from "./recipeLinks";

export const AddRecipeButton = () => {
  const createRecipe = useCreateRecipe();
  const location = useLocation();
  const navigate = useNavigate();
  const add = () => {
    try {
      navigate(openRecipeTarget(location, createRecipe()));
    } catch (error) {
      toast.error(error instanceof Error ? error.message : "Failed to create recipe");
    }
  };
  return (
    <Button className="w-full" onClick={add}>
      <PlusIcon aria-hidden />
      Add Recipe
    </Button>
  );
};
