import { createContext, useContext, type ComponentType } from "react";
import type { RecipeId } from "../data";

export interface OpenDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
}

export interface ScheduleRecipeDialogProps extends OpenDialogProps {
  readonly recipeId: RecipeId;
  readonly recipeName: string;
}

/**
 * Dialogs that belong to other screens but open from this one. The frame
 * hands them down, so this screen never imports the screens built on it.
 */
export interface RecipeScreenDialogs {
  readonly ImportFromFile: ComponentType<OpenDialogProps>;
  readonly ImportFromUrl: ComponentType<OpenDialogProps>;
  readonly ScheduleMeal: ComponentType<ScheduleRecipeDialogProps>;
}

const noDialog = () => null;

const RecipeScreenDialogsContext = createContext<RecipeScreenDialogs>({
  ImportFromFile: noDialog,
  ImportFromUrl: noDialog,
  ScheduleMeal: noDialog,
});

export const RecipeScreenDialogsProvider = RecipeScreenDialogsContext.Provider;

export const useRecipeScreenDialogs = (): RecipeScreenDialogs => useContext(RecipeScreenDialogsContext);
