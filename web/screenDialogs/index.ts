export {
  ScreenDialogsProvider, useScreenDialogs, type AddRecipeToGroceriesProps, type AddRecipesToGroceriesProps,
  type CookRecipeProps, type OpenDialogProps, type ScheduleRecipeDialogProps, type ScreenDialogs,
} from "./screenDialogs";
