import { memo, Suspense } from "react";
import { BookOpen, Clock } from "lucide-react";
import { Virtuoso } from "react-virtuoso";
import { useRecipe, useUpdateRecipe, type RecipeId } from "../../data";
import { Badge, cn, Skeleton } from "../../ui";
import { useLibraryContext } from "../libraryContext";
import { RatingStars } from "./RatingStars";
import { RecipePicture } from "../../recipeParts";

const rowClassName = "flex items-center gap-3 border-b px-2 py-2";

function RecipeListRowPlaceholder() {
  return (
    <div className={rowClassName} data-slot="recipe-row-placeholder">
      <Skeleton className="size-12 shrink-0 rounded-md" />
      <div className="flex-1 space-y-2">
        <Skeleton className="h-4 w-2/3" />
        <Skeleton className="h-3 w-1/3" />
      </div>
    </div>
  );
}

function RecipeListRowContent({ recipeId }: { readonly recipeId: RecipeId }) {
  const recipe = useRecipe(recipeId);
  const updateRecipe = useUpdateRecipe(recipeId);
  const { openRecipe } = useLibraryContext();
  if (!recipe) return <div className="h-px" />;
  const time = recipe.totalTime || recipe.cookTime;
  const tags = recipe.tags.map((tag) => tag.tag);
  return (
    <div
      role="link"
      tabIndex={0}
      onClick={() => openRecipe(recipeId)}
      onKeyDown={(event) => event.key === "Enter" && event.target === event.currentTarget && openRecipe(recipeId)}
      data-slot="recipe-row"
      className={cn(rowClassName, "cursor-pointer rounded-md transition-colors outline-none hover:bg-muted/60 focus-visible:bg-muted")}
    >
      <RecipePicture src={recipe.images[0]?.image ?? undefined} className="size-12 shrink-0 rounded-md" iconSize={20} />
      <div className="min-w-0 flex-1">
        <div className="truncate font-medium">{recipe.title}</div>
        <div className="mt-0.5 flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-muted-foreground">
          {time ? (
            <span className="inline-flex items-center gap-1">
              <Clock className="size-3" aria-hidden />
              {time}
            </span>
          ) : null}
          {tags.slice(0, 2).map((tag) => (
            <Badge key={tag} variant="outline" className="text-[0.7rem]">
              {tag}
            </Badge>
          ))}
          {tags.length > 2 ? <span>+{tags.length - 2}</span> : null}
        </div>
      </div>
      <div className="shrink-0">
        <RatingStars rating={recipe.rating} size="sm" onChange={(rating) => updateRecipe({ rating })} />
      </div>
    </div>
  );
}

/** One recipe as a row, from its own live query. */
const RecipeListRow = memo(function RecipeListRow({ recipeId }: { readonly recipeId: RecipeId }) {
  return (
    <Suspense fallback={<RecipeListRowPlaceholder />}>
      <RecipeListRowContent recipeId={recipeId} />
    </Suspense>
  );
});

/** The library as rows; only those near the visible part of the scroll container are drawn. */
export function RecipeListView({ recipeIds, className }: { readonly recipeIds: ReadonlyArray<RecipeId>; readonly className?: string }) {
  const { scrollParent } = useLibraryContext();
  if (recipeIds.length === 0) {
    return (
      <div className={cn("flex flex-col items-center gap-2 py-12 text-muted-foreground", className)}>
        <BookOpen className="size-8" aria-hidden />
        <p>No recipes found</p>
      </div>
    );
  }
  if (!scrollParent) return null;
  return (
    <div className={className}>
      <Virtuoso
        customScrollParent={scrollParent}
        totalCount={recipeIds.length}
        increaseViewportBy={600}
        defaultItemHeight={65}
        computeItemKey={(index) => recipeIds[index] ?? index}
        itemContent={(index) => {
          const id = recipeIds[index];
          return id ? <RecipeListRow recipeId={id} /> : null;
        }}
      />
    </div>
  );
}
