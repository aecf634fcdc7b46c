import { X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type TouchEvent } from "react";
import type { RecipeId, RecipeSummary } from "../../data";
import { Button, Sheet, SheetContent, SheetTitle } from "../../ui";
import { useMagazineCoverImage } from "../components/magazineCover";
import { MagazineCoverPage } from "./MagazineCoverPage";
import { MagazineRecipePage } from "./MagazineRecipePage";
import { ReaderPosition } from "./ReaderPosition";
import { nextPage, previousPage, rowShiftPercent, touchEnd, touchMove, touchStart, type ReaderTouch } from "./readerTouch";

export interface MagazineReaderProps {
  readonly title: string;
  readonly description?: string;
  readonly recipes: ReadonlyArray<RecipeSummary>;
  readonly onClose: () => void;
  readonly onRecipeClick: (recipeId: RecipeId) => void;
  readonly onAddToGroceries?: (recipe: RecipeSummary) => void;
  readonly onScheduleMeal?: (recipe: RecipeSummary) => void;
  readonly onDelete?: () => void;
}

const pageTurn = "transform 350ms cubic-bezier(0.32, 0.72, 0, 1)";
const snapBack = "transform 250ms ease-out";
const slideOutDelayMs = 200;
const closeDelayMs = 300;

/** A magazine read one page at a time: the cover, then a page per recipe. */
export const MagazineReader = ({
  title, description, recipes, onClose, onRecipeClick, onAddToGroceries, onScheduleMeal, onDelete,
}: MagazineReaderProps) => {
  const recipeCount = recipes.length;
  const coverImage = useMagazineCoverImage(recipes);
  const [page, setPage] = useState(-1);
  const [closing, setClosing] = useState(false);
  const sheet = useRef<HTMLDivElement>(null);
  const row = useRef<HTMLDivElement>(null);
  const touch = useRef<ReaderTouch | null>(null);
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((timer) => clearTimeout(timer)), []);

  const later = (action: () => void, ms: number) => void timers.current.push(window.setTimeout(action, ms));
  const close = (afterwards: () => void) => {
    if (closing) return;
    setClosing(true);
    later(afterwards, closeDelayMs);
  };

  const placeRow = (share: number, transition: string) => {
    if (!row.current) return;
    row.current.style.transition = transition;
    row.current.style.transform = `translateX(${rowShiftPercent(page, share)}%)`;
  };
  const placeSheet = (offset: number, transition: string) => {
    if (!sheet.current) return;
    sheet.current.style.transition = transition;
    sheet.current.style.transform = offset ? `translateX(${offset}px)` : "";
  };
  useLayoutEffect(() => placeRow(0, pageTurn));

  // Keys turn pages wherever the focus is, unless it is in a dialog opened over the reader.
  const keys = useRef<(event: globalThis.KeyboardEvent) => void>(() => {});
  keys.current = (event) => {
    if (event.defaultPrevented || closing) return;
    const target = event.target as Node | null;
    if (target !== document.body && !sheet.current?.contains(target)) return;
    if (event.key === "ArrowRight" || event.key === " ") {
      event.preventDefault();
      setPage((current) => nextPage(current, recipeCount));
    } else if (event.key === "ArrowLeft") {
      event.preventDefault();
      setPage(previousPage);
    }
  };
  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => keys.current(event);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  const onTouchStart = (event: TouchEvent) => {
    const point = event.touches[0]!;
    touch.current = touchStart(point.clientX, point.clientY, Date.now(), sheet.current?.getBoundingClientRect().left ?? 0);
  };
  const onTouchMove = (event: TouchEvent) => {
    if (!touch.current) return;
    const point = event.touches[0]!;
    const moved = touchMove(touch.current, point.clientX, point.clientY, page, recipeCount, sheet.current?.clientWidth ?? 0);
    touch.current = moved;
    if (moved.followOffset !== null) placeSheet(moved.followOffset, "none");
    else if (moved.direction === "horizontal") placeRow(moved.share, "none");
  };
  const onTouchEnd = () => {
    const ended = touch.current;
    touch.current = null;
    if (!ended) return;
    const outcome = touchEnd(ended, Date.now(), page, recipeCount);
    if (outcome.kind === "close") {
      placeSheet(window.innerWidth, snapBack);
      later(() => close(onClose), slideOutDelayMs);
    } else if (outcome.kind === "return") {
      placeSheet(0, snapBack);
    } else if (outcome.page !== page) {
      setPage(outcome.page);
    } else if (ended.share !== 0) {
      placeRow(0, pageTurn);
    }
  };

  return (
    <Sheet open={!closing} modal>
      <SheetContent
        ref={sheet}
        side="right"
        showCloseButton={false}
        overlayClassName="pointer-events-none"
        aria-describedby={undefined}
        data-slot="magazine-reader"
        className="w-full gap-0 overflow-clip border-none p-0 sm:max-w-none"
        onInteractOutside={(event) => event.preventDefault()}
        onEscapeKeyDown={(event) => {
          event.preventDefault();
          close(onClose);
        }}
        onTouchStart={onTouchStart}
        onTouchMove={onTouchMove}
        onTouchEnd={onTouchEnd}
        onTouchCancel={onTouchEnd}
      >
        <SheetTitle className="sr-only">{title}</SheetTitle>
        <div ref={row} data-slot="reader-pages" data-page={page} className="flex h-full w-full overflow-visible will-change-transform">
          {/* Pages beside the shown one are drawn for the swipe, but out of reach of Tab. */}
          <div className="h-full w-full shrink-0" aria-hidden={page !== -1 || undefined} inert={page !== -1}>
            <MagazineCoverPage
              title={title}
              {...(description ? { description } : {})}
              recipeCount={recipeCount}
              {...(coverImage ? { coverImage } : {})}
              onStart={() => setPage(nextPage(-1, recipeCount))}
              {...(onDelete ? { onDelete: () => close(onDelete) } : {})}
            />
          </div>
          {recipes.map((recipe, i) => (
            <div key={recipe.id} className="h-full w-full shrink-0" aria-hidden={page !== i || undefined} inert={page !== i}>
              {Math.abs(page - i) <= 1 ? (
                <MagazineRecipePage
                  recipe={recipe}
                  pageNumber={i + 1}
                  totalPages={recipeCount}
                  onClick={() => onRecipeClick(recipe.id)}
                  {...(onAddToGroceries ? { onAddToGroceries: () => onAddToGroceries(recipe) } : {})}
                  {...(onScheduleMeal ? { onScheduleMeal: () => onScheduleMeal(recipe) } : {})}
                />
              ) : null}
            </div>
          ))}
        </div>
        <ReaderPosition page={page} recipeCount={recipeCount} />
        <Button
          variant="secondary"
          size="icon"
          aria-label="Close magazine"
          className="absolute top-[calc(var(--safe-top)+0.75rem)] left-3 z-20 rounded-full shadow-sm"
          onClick={() => close(onClose)}
        >
          <X />
        </Button>
      </SheetContent>
    </Sheet>
  );
};
