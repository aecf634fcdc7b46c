import { CalendarPlus, Clock, ShoppingCart, Star } from "lucide-react";
import { useMemo, type MouseEvent } from "react";
import { usePictures, type RecipeSummary } from "../../data";
import { sanitizeMethodHtml } from "../../method";
import { Badge, Button, cn } from "../../ui";
import { ImageCollage } from "../components/ImageCollage";

interface MagazineRecipePageProps {
  readonly recipe: RecipeSummary;
  readonly pageNumber: number;
  readonly totalPages: number;
  readonly onClick: () => void;
  readonly onAddToGroceries?: () => void;
  readonly onScheduleMeal?: () => void;
}

/** The buttons act without opening the recipe, which a click anywhere else on the page does. */
const withoutOpening = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  action();
};

export const MagazineRecipePage = ({ recipe, pageNumber, onClick, onAddToGroceries, onScheduleMeal }: MagazineRecipePageProps) => {
  const method = useMemo(() => (recipe.method ? sanitizeMethodHtml(recipe.method) : ""), [recipe.method]);
  const images = usePictures(recipe.pictureIds);
  const time = recipe.totalTime || recipe.cookTime || recipe.prepTime;
  // The page's text ends above the page dots, which sit in the strip left free at the bottom.
  return (
    <article
      data-slot="magazine-recipe-page"
      onClick={onClick}
      className="flex h-[calc(100%-3.5rem-env(safe-area-inset-bottom,0px))] w-full cursor-pointer flex-col overflow-y-auto lg:h-full lg:flex-row lg:overflow-hidden"
    >
      <div className="relative aspect-square w-full shrink-0 lg:aspect-auto lg:h-full lg:w-1/2">
        <ImageCollage images={images} title={recipe.title} className="size-full" />
        <span
          aria-hidden
          className={cn(
            "pointer-events-none absolute top-[calc(var(--safe-top)+0.5rem)] right-4 font-heading text-6xl font-bold lg:text-8xl",
            images.length > 0 ? "text-white/70 mix-blend-overlay drop-shadow" : "text-foreground/15",
          )}
        >
          {pageNumber}
        </span>
        <div className="pointer-events-none absolute inset-x-0 top-0 h-(--safe-top) bg-gradient-to-b from-background/80 to-transparent lg:hidden" />
      </div>
      <div className="flex-1 px-6 pt-5 pb-8 sm:px-10 lg:mb-[calc(3.5rem+env(safe-area-inset-bottom,0px))] lg:overflow-y-auto lg:pt-[calc(var(--safe-top)+2rem)]">
        <div className="flex items-center gap-4 text-sm text-muted-foreground">
          {recipe.rating > 0 ? (
            <span className="flex items-center gap-1">
              <Star className="size-4 fill-current text-primary" aria-hidden />
              {recipe.rating}/10
            </span>
          ) : null}
          {time ? (
            <span className="flex items-center gap-1">
              <Clock className="size-4" aria-hidden />
              {time}
            </span>
          ) : null}
          <span className="ml-auto flex gap-1">
            {onAddToGroceries ? (
              <Button variant="ghost" size="icon" aria-label="Add to grocery list" title="Add to grocery list" onClick={withoutOpening(onAddToGroceries)}>
                <ShoppingCart aria-hidden />
              </Button>
            ) : null}
            {onScheduleMeal ? (
              <Button variant="ghost" size="icon" aria-label="Schedule meal" title="Schedule meal" onClick={withoutOpening(onScheduleMeal)}>
                <CalendarPlus aria-hidden />
              </Button>
            ) : null}
          </span>
        </div>
        <h2 className="mt-3 font-heading text-3xl leading-tight font-bold text-balance sm:text-4xl">{recipe.title}</h2>
        <div className="mt-3 h-1 w-12 rounded-full bg-primary" />
        {recipe.tags.length > 0 ? (
          <div className="mt-4 flex flex-wrap gap-1.5">
            {recipe.tags.slice(0, 5).map((tag) => (
              <Badge key={tag} variant="secondary" className="text-xs">{tag}</Badge>
            ))}
          </div>
        ) : null}
        {recipe.ingredients.length > 0 ? (
          <section className="mt-6">
            <h3 className="mb-2 text-xs font-semibold tracking-widest text-muted-foreground uppercase">Ingredients</h3>
            <ul className="space-y-1.5">
              {recipe.ingredients.map((line, i) => (
                <li key={i} className="flex gap-2">
                  <span className="text-primary" aria-hidden>•</span>
                  <span>{line}</span>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
        {method ? (
          <section className="mt-6">
            <h3 className="mb-2 text-xs font-semibold tracking-widest text-muted-foreground uppercase">Method</h3>
            {/* Only the rich-text elements survive, without attributes, so nothing in it can run or load. */}
            <div className="rich-text" dangerouslySetInnerHTML={{ __html: method }} />
          </section>
        ) : null}
      </div>
    </article>
  );
};
