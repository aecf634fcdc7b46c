export {
  ScreenDialogsProvider,
  useScreenDialogs,
  type AddRecipesToGroceriesProps,
  type AddRecipeToGroceriesProps,
  type CookRecipeProps,
  type GroceryLineSource,
  type OpenDialogProps,
  type RecipeForGroceries,
  type ScheduleRecipeDialogProps,
  type ScreenDialogs,
} from "./screenDialogs";
