import { Clock, ImageIcon, Star } from "lucide-react";
import type { RecipeId } from "../../data";
import { Badge, Skeleton } from "../../ui";
import { useRecipeRow } from "./useRecipeRow";

interface RecipePickerRowProps {
  readonly recipeId: RecipeId;
  readonly onSelect: (recipeId: RecipeId) => void;
}

const RowPlaceholder = () => (
  <div className="flex items-center gap-3 p-2" data-slot="picker-row-placeholder">
    <Skeleton className="size-12 shrink-0" />
    <div className="flex-1 space-y-2">
      <Skeleton className="h-4 w-2/3" />
      <Skeleton className="h-3 w-1/3" />
    </div>
  </div>
);

export const RecipePickerRow = ({ recipeId, onSelect }: RecipePickerRowProps) => {
  const recipe = useRecipeRow(recipeId);
  if (recipe === undefined) return <RowPlaceholder />;
  if (recipe === null) return null;
  const picture = recipe.images[0]?.image;
  const time = recipe.totalTime || recipe.cookTime;
  return (
    <button
      type="button"
      onClick={() => onSelect(recipeId)}
      className="flex w-full items-center gap-3 rounded-md p-2 text-left transition-colors hover:bg-secondary focus-visible:bg-secondary focus-visible:outline-none"
    >
      <div className="flex size-12 shrink-0 items-center justify-center overflow-hidden rounded-md bg-muted">
        {picture ? (
          <img src={picture} alt="" loading="lazy" className="size-full object-cover" />
        ) : (
          <ImageIcon className="size-5 text-muted-foreground" aria-hidden />
        )}
      </div>
      <div className="min-w-0 flex-1">
        <div className="line-clamp-2 text-sm font-medium">{recipe.title}</div>
        {(time || recipe.rating > 0) && (
          <div className="mt-0.5 flex items-center gap-3 text-xs text-muted-foreground">
            {time && (
              <span className="flex items-center gap-1">
                <Clock className="size-3" aria-hidden />
                {time}
              </span>
            )}
            {recipe.rating > 0 && (
              <span className="flex items-center gap-1">
                <Star className="size-3" aria-hidden />
                {recipe.rating}/10
              </span>
            )}
          </div>
        )}
        {recipe.tags.length > 0 && (
          <div className="mt-1 flex gap-1">
            {recipe.tags.slice(0, 2).map((tag) => (
              <Badge key={tag.id} variant="outline" className="px-1.5 py-0 text-[10px]">
                {tag.tag}
              </Badge>
            ))}
          </div>
        )}
      </div>
    </button>
  );
};

