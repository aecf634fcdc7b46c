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

interface RecipeForGroceries {
  readonly id: string;
  readonly title: string;
  readonly ingredients: ReadonlyArray<GroceryLineSource>;
}

export interface AddRecipeToGroceriesProps extends OpenDialogProps {
  readonly recipeId: string;
  readonly recipeName: string;
  readonly ingredients: ReadonlyArray<GroceryLineSource>;
}

export interface AddRecipesToGroceriesProps extends OpenDialogProps {
  readonly recipes: ReadonlyArray<RecipeForGroceries>;
  readonly description: ReactNode;
  readonly children?: ReactNode;
}

export interface CookRecipeProps {
  readonly recipeId: string;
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

const noDialog = () => null;

const ScreenDialogsContext = createContext<ScreenDialogs>({
  ImportFromFile: noDialog,
  ImportFromUrl: noDialog,
  ScheduleMeal: noDialog,
  AddToGroceryList: noDialog,
  AddRecipesToGroceryList: noDialog,
  CookMode: noDialog,
});

export const ScreenDialogsProvider = ScreenDialogsContext.Provider;

export const useScreenDialogs = (): ScreenDialogs => useContext(ScreenDialogsContext);
