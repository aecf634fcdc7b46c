import { lazy, Suspense, useCallback, useEffect, useRef, useState, type TouchEvent } from "react";
import { useLocation, useSearchParams } from "react-router";
import { toast } from "sonner";
import { appDatabase, recipeDetailQuery, useDeleteRecipe, type RecipeId } from "../../data";
import { recipeIngredientRowsQuery } from "./recipeRows";
import { Sheet, SheetContent, SheetTitle } from "../../ui";
import { RecipeEditorSkeleton } from "./RecipeEditorSkeleton";
import { swipeCloses, swipeDirection, swipeEdgePx } from "./swipeToClose";
import { flushPendingSaves } from "./useDebouncedSave";

// The editor brings the rich-text editor with it: loaded when a sheet first opens.
const RecipeEditor = lazy(() => import("./RecipeEditor"));

const closeAnimationMs = 300;

/** The history entry the page is at now, ahead of what the router has drawn yet. */
const currentEntry = (): unknown => (window.history.state as { key?: unknown } | null)?.key;

const recipeGoneMessage = "This recipe no longer exists.";

// A deleted recipe can be brought back from the toast for a few seconds.
const offerUndo = (undo: () => void) =>
  toast("Recipe deleted", { duration: 6000, action: { label: "Undo", onClick: undo } });

// The editor's parts read these queries; asked together, they arrive in one
// answer instead of one after another as each part would wait for its own.
const preloadRecipeQueries = (recipeId: RecipeId) => {
  for (const query of [
    recipeDetailQuery(appDatabase, recipeId),
    recipeIngredientRowsQuery(appDatabase, recipeId),
  ])
    void appDatabase.loadQuery(query);
};

interface RecipeSheetProps {
  readonly recipeId: RecipeId;
  readonly allRecipes: ReadonlyArray<RecipeId>;
}

interface Swipe {
  readonly startX: number;
  readonly startY: number;
  readonly startedAt: number;
  state: "undecided" | "swipe" | "scroll";
  distance: number;
}

export function RecipeSheet({ recipeId, allRecipes }: RecipeSheetProps) {
  useState(() => preloadRecipeQueries(recipeId));
  const [closing, setClosing] = useState(false);
  const [, setSearchParams] = useSearchParams();
  const deleteRecipe = useDeleteRecipe(recipeId);
  const content = useRef<HTMLDivElement>(null);
  const swipe = useRef<Swipe | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const { key: locationKey } = useLocation();
  // The entry the sheet was closed at. The address loses the recipe only after the
  // sheet has slid out; a card clicked meanwhile has already moved the address on,
  // and dropping the recipe then would drop the cook's new choice with it.
  const closedAt = useRef<unknown>(undefined);

  const close = useCallback(() => {
    if (closeTimer.current !== undefined) return;
    flushPendingSaves();
    setClosing(true);
    const entry = currentEntry();
    closedAt.current = locationKey;
    closeTimer.current = setTimeout(() => {
      if (currentEntry() !== entry) return;
      setSearchParams((params) => {
        if (params.get("recipeId") !== recipeId) return params;
        const next = new URLSearchParams(params);
        next.delete("recipeId");
        return next;
      });
    }, closeAnimationMs);
  }, [recipeId, locationKey, setSearchParams]);

  // This recipe opened again while its sheet was closing: the sheet stays.
  useEffect(() => {
    if (closedAt.current === undefined || closedAt.current === locationKey) return;
    clearTimeout(closeTimer.current);
    closeTimer.current = undefined;
    closedAt.current = undefined;
    setClosing(false);
  }, [locationKey]);

  useEffect(() => () => flushPendingSaves(), []);

  const slideTo = (x: number, transition: string) => {
    const element = content.current;
    if (!element) return;
    element.style.transition = transition;
    element.style.transform = x === 0 ? "" : `translateX(${x}px)`;
  };

  const onTouchStart = (event: TouchEvent) => {
    const touch = event.touches[0];
    const left = content.current?.getBoundingClientRect().left ?? 0;
    swipe.current =
      touch && touch.clientX - left <= swipeEdgePx
        ? { startX: touch.clientX, startY: touch.clientY, startedAt: performance.now(), state: "undecided", distance: 0 }
        : null;
  };
  const onTouchMove = (event: TouchEvent) => {
    const current = swipe.current;
    const touch = event.touches[0];
    if (!current || !touch || current.state === "scroll") return;
    const dx = touch.clientX - current.startX;
    if (current.state === "undecided") current.state = swipeDirection(dx, touch.clientY - current.startY);
    if (current.state !== "swipe") return;
    current.distance = Math.max(0, dx);
    slideTo(current.distance, "none");
  };
  const onTouchEnd = () => {
    const current = swipe.current;
    swipe.current = null;
    if (!current || current.state !== "swipe") return;
    if (swipeCloses(current.distance, performance.now() - current.startedAt)) {
      slideTo(window.innerWidth, "transform 200ms ease-out");
      setTimeout(close, 200);
    } else {
      slideTo(0, "transform 250ms ease-out");
    }
  };

  const known = allRecipes.includes(recipeId);
  // A recipe not in the library yet may be one just created, on its way from the store.
  // Once the store has answered for it with nothing, it is gone (deleted here or on
  // another device, or an address kept from before): say so and close.
  const knownNow = useRef(known);
  knownNow.current = known;
  useEffect(() => {
    if (known) return;
    let current = true;
    void appDatabase.loadQuery(recipeDetailQuery(appDatabase, recipeId)).then((rows) => {
      // A sheet already closing (its recipe deleted here) has said what happened.
      if (!current || knownNow.current || rows.length > 0 || closeTimer.current !== undefined) return;
      toast.error(recipeGoneMessage);
      close();
    });
    return () => {
      current = false;
    };
  }, [known, recipeId, close]);

  return (
    <Sheet open={!closing} onOpenChange={(open) => !open && close()}>
      <SheetContent
        ref={content}
        side="right"
        showCloseButton={false}
        aria-describedby={undefined}
        className="w-full gap-0 p-0 sm:max-w-none lg:max-w-[48rem]"
        // The sheet itself takes the focus: its editor may still be loading, and the
        // title takes it over once shown (see the editor).
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          content.current?.focus({ preventScroll: true });
        }}
        onInteractOutside={(event) => {
          // Only the overlay closes the sheet; toasts and the like do not.
          const target = event.target as Element | null;
          if (!target?.closest?.('[data-slot="sheet-overlay"]')) event.preventDefault();
        }}
        onEscapeKeyDown={(event) => {
          const target = event.target as Element | null;
          if (target?.closest?.("[data-own-escape]")) event.preventDefault();
        }}
        onTouchStart={onTouchStart}
        onTouchMove={onTouchMove}
        onTouchEnd={onTouchEnd}
        onTouchCancel={onTouchEnd}
      >
        <SheetTitle className="sr-only">Edit Recipe</SheetTitle>
        {known ? (
          <Suspense fallback={<RecipeEditorSkeleton />}>
            <RecipeEditor recipeId={recipeId} onClose={close} onDelete={() => void deleteRecipe().then(offerUndo)} />
          </Suspense>
        ) : (
          <RecipeEditorSkeleton />
        )}
      </SheetContent>
    </Sheet>
  );
}
