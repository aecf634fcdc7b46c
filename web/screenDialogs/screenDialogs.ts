import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import type { RecipeId } from "../data";

export interface OpenDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
}

export interface ScheduleRecipeDialogProps extends OpenDialogProps {
  readonly recipeId: RecipeId;
  readonly recipeName: string;
}

/** An ingredient line as it goes to a grocery list. */
interface GroceryLineSource {
  readonly item: string;
}

export interface RecipeForGroceries {
  readonly id: RecipeId;
  readonly title: string;
  readonly ingredients: ReadonlyArray<GroceryLineSource>;
}

export interface AddRecipeToGroceriesProps extends OpenDialogProps {
  readonly recipeId: RecipeId;
  readonly recipeName: string;
  readonly ingredients: ReadonlyArray<GroceryLineSource>;
}

export interface AddRecipesToGroceriesProps extends OpenDialogProps {
  readonly recipes: ReadonlyArray<RecipeForGroceries>;
  readonly description: ReactNode;
  readonly children?: ReactNode;
}

export interface CookRecipeProps {
  readonly recipeId: RecipeId;
  /** Clears the saved step and stops showing cook mode. */
  readonly onClose: () => void;
}

/**
 * Dialogs that belong to one screen but open from others. The frame hands
 * them down, so no screen imports another.
 */
export interface ScreenDialogs {
  readonly ImportFromFile: ComponentType<OpenDialogProps>;
  readonly ImportFromUrl: ComponentType<OpenDialogProps>;
  readonly ScheduleMeal: ComponentType<ScheduleRecipeDialogProps>;
  readonly AddToGroceryList: ComponentType<AddRecipeToGroceriesProps>;
  readonly AddRecipesToGroceryList: ComponentType<AddRecipesToGroceriesProps>;
  readonly CookMode: ComponentType<CookRecipeProps>;
}

const ScreenDialogsContext = createContext<ScreenDialogs | null>(null);

export const ScreenDialogsProvider = ScreenDialogsContext.Provider;

/** The frame's table; a screen rendered outside it would open no dialog and say nothing, so it fails. */
export const useScreenDialogs = (): ScreenDialogs => {
  const dialogs = useContext(ScreenDialogsContext);
  if (!dialogs) throw new Error("useScreenDialogs needs a ScreenDialogsProvider above it");
  return dialogs;
};
