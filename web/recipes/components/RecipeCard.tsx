import { memo, type CSSProperties, type KeyboardEvent } from "react";
import { usePicture, useUpdateRecipe, type RecipeId } from "../../data";
import { Skeleton } from "../../ui";
import { useRecipeSummary } from "../hooks";
import { useLibraryContext } from "../libraryContext";
import { RatingStars } from "./RatingStars";
import { RecipePicture } from "../../recipeParts";

function RecipeCardSkeleton({ style }: { readonly style?: CSSProperties }) {
  return (
    <div style={style} className="flex h-full flex-col overflow-hidden rounded-xl border bg-card" data-slot="recipe-card-skeleton">
      <Skeleton className="aspect-square w-full rounded-none" />
      <div className="flex flex-1 flex-col gap-2 p-3">
        <div className="h-[2.75rem] space-y-2 pt-0.5">
          <Skeleton className="h-4 w-4/5" />
          <Skeleton className="h-4 w-1/2" />
        </div>
        <Skeleton className="mt-auto h-4 w-28" />
      </div>
    </div>
  );
}

/** One recipe of the grid, drawn from its in-memory summary. */
export const RecipeCard = memo(function RecipeCard({ recipeId, style }: { readonly recipeId: RecipeId; readonly style?: CSSProperties }) {
  const summary = useRecipeSummary(recipeId);
  const picture = usePicture(summary?.pictureIds[0]);
  const updateRecipe = useUpdateRecipe(recipeId);
  const { openRecipe } = useLibraryContext();
  if (!summary) return <RecipeCardSkeleton style={style} />;
  const open = () => openRecipe(recipeId);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
      event.preventDefault();
      open();
    }
  };
  return (
    <div
      style={style}
      role="link"
      tabIndex={0}
      onClick={open}
      onKeyDown={onKeyDown}
      data-slot="recipe-card"
      className="group flex h-full cursor-pointer flex-col overflow-hidden rounded-xl border bg-card text-card-foreground transition-shadow outline-none hover:shadow-md focus-visible:ring-[3px] focus-visible:ring-ring/50"
    >
      <div className="aspect-square overflow-hidden">
        <RecipePicture
          src={picture}
          className="size-full transition-transform duration-300 group-hover:scale-105"
          iconSize={40}
        />
      </div>
      <div className="flex flex-1 flex-col gap-2 p-3">
        {/* Always two lines high: the grid takes every card to be the same size. */}
        <h2 className="line-clamp-2 h-[2.75rem] font-serif text-base leading-snug font-semibold">{summary.title}</h2>
        <div className="mt-auto">
          <RatingStars rating={summary.rating} size="sm" onChange={(rating) => updateRecipe({ rating })} />
        </div>
      </div>
    </div>
  );
});
RecipeCard.displayName = "RecipeCard";
