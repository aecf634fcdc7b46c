import { useViewportClass, type RecipeId } from "../../data";
import {
  Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Sheet, SheetContent, SheetDescription,
  SheetHeader, SheetTitle,
} from "../../ui";
import { RecipePicker } from "./RecipePicker";

interface RecipePickerDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly onSelect: (recipeId: RecipeId, slot: string) => void;
  readonly date?: Date;
  readonly allRecipeIds: ReadonlyArray<RecipeId>;
  readonly mealTypes: ReadonlyArray<string>;
  readonly title?: string;
  /** Where the focus goes as the picker closes; by default, back to what opened it. */
  readonly onCloseAutoFocus?: (event: Event) => void;
}

const description = "Search and select a recipe to add to your meal plan";

/** A bottom sheet on phones, a dialog elsewhere; the picker inside starts afresh each time it opens. */
export const RecipePickerDialog = ({
  open, onOpenChange, onSelect, date, allRecipeIds, mealTypes, title = "Add Recipe", onCloseAutoFocus,
}: RecipePickerDialogProps) => {
  const picker = (
    <RecipePicker
      allRecipeIds={allRecipeIds}
      mealTypes={mealTypes}
      onSelect={onSelect}
      onClose={() => onOpenChange(false)}
      {...(date ? { date } : {})}
    />
  );
  if (useViewportClass() === "mobile")
    return (
      <Sheet open={open} onOpenChange={onOpenChange}>
        <SheetContent side="bottom" showCloseButton={false} className="h-[90svh] gap-2 rounded-t-2xl px-4 pb-4" onCloseAutoFocus={onCloseAutoFocus}>
          <div aria-hidden className="mx-auto mt-2 h-1.5 w-10 shrink-0 rounded-full bg-muted-foreground/30" />
          <SheetHeader className="p-0">
            <SheetTitle className="font-heading text-xl">{title}</SheetTitle>
            <SheetDescription className="sr-only">{description}</SheetDescription>
          </SheetHeader>
          {open && picker}
        </SheetContent>
      </Sheet>
    );
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="flex h-[80svh] flex-col sm:max-w-[42rem]" onCloseAutoFocus={onCloseAutoFocus}>
        <DialogHeader>
          <DialogTitle className="font-heading text-xl">{title}</DialogTitle>
          <DialogDescription className="sr-only">{description}</DialogDescription>
        </DialogHeader>
        {open && picker}
      </DialogContent>
    </Dialog>
  );
};
