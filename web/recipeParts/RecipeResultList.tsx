import { Checkbox, cn } from "../ui";
import { usePicture, type ImageId, type RecipeId, type RecipeSummary } from "../data";
import { RecipePicture } from "./RecipePicture";

interface RecipeResultListProps {
  readonly results: ReadonlyArray<RecipeSummary>;
  readonly selectedIds?: ReadonlySet<RecipeId>;
  readonly onSelectionChange?: (selected: Set<RecipeId>) => void;
  readonly onRecipeClick?: (id: RecipeId) => void;
  readonly selectable?: boolean;
  readonly className?: string;
}

const ResultPicture = ({ pictureId }: { readonly pictureId: ImageId | undefined }) => (
  <RecipePicture src={usePicture(pictureId)} className="size-10 shrink-0 rounded-md" iconSize={16} />
);

const noneSelected: ReadonlySet<RecipeId> = new Set();

/** A compact list of recipes, optionally with a check box per row. */
export function RecipeResultList({
  results,
  selectedIds = noneSelected,
  onSelectionChange,
  onRecipeClick,
  selectable = false,
  className = "",
}: RecipeResultListProps) {
  const choose = (id: RecipeId) => {
    if (selectable) {
      const next = new Set(selectedIds);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      onSelectionChange?.(next);
    } else onRecipeClick?.(id);
  };
  return (
    <ul className={cn("divide-y", className)} data-slot="recipe-result-list">
      {results.map((recipe) => {
        const selected = selectedIds.has(recipe.id);
        return (
          <li key={recipe.id}>
            <div
              role={selectable ? "checkbox" : "button"}
              aria-checked={selectable ? selected : undefined}
              tabIndex={0}
              onClick={() => choose(recipe.id)}
              onKeyDown={(event) => {
                if (event.key === "Enter" || event.key === " ") {
                  event.preventDefault();
                  choose(recipe.id);
                }
              }}
              className={cn(
                "flex cursor-pointer items-center gap-3 px-2 py-2 transition-colors outline-none hover:bg-muted/60 focus-visible:bg-muted",
                selected && "bg-primary/10 hover:bg-primary/15",
              )}
            >
              {selectable ? <Checkbox checked={selected} tabIndex={-1} aria-hidden className="pointer-events-none" /> : null}
              <ResultPicture pictureId={recipe.pictureIds[0]} />
              <div className="min-w-0 flex-1">
                <div className="truncate text-sm font-medium">{recipe.title}</div>
                {recipe.tags.length > 0 ? (
                  <div className="truncate text-xs text-muted-foreground">{recipe.tags.slice(0, 3).join(", ")}</div>
                ) : null}
              </div>
              {recipe.rating > 0 ? <span className="shrink-0 text-xs text-muted-foreground">★ {recipe.rating}</span> : null}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
