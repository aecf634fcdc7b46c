import { Plus } from "lucide-react";
import { Button } from "../../ui";

/** The add button of the frame without a sidebar, clear of the tab bar. */
export function FloatingAddRecipeButton({ onCreate }: { readonly onCreate: () => void }) {
  return (
    <Button
      type="button"
      aria-label="Add recipe"
      onClick={onCreate}
      className="fixed right-4 bottom-[calc(5rem+env(safe-area-inset-bottom,0px))] z-40 size-14 rounded-full shadow-lg [&_svg:not([class*='size-'])]:size-6"
    >
      <Plus aria-hidden />
    </Button>
  );
}
