import { useCallback } from "react";
import { VirtuosoGrid, type GridItemProps, type GridListProps } from "react-virtuoso";
import type { RecipeId } from "../../data";
import { cn, joinClasses } from "../../ui";
import { RecipeCard } from "./RecipeCard";

function GridContainer({ ref, className, style, children, ...props }: GridListProps) {
  return (
    <div
      ref={ref}
      {...props}
      style={style}
      className={cn(
        "mx-4 mt-4 mb-8 grid grid-cols-2 gap-4 md:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5 2xl:grid-cols-6",
        className,
      )}
    >
      {children}
    </div>
  );
}
GridContainer.displayName = "GridContainer";

// The grid draws every item again whenever its range moves, that is every
// frame while scrolling, so the item's class is joined without merging.
function GridItem({ ref, className, children, ...props }: GridItemProps) {
  return (
    <div ref={ref} {...props} className={joinClasses("flex [&>*]:w-full", className)}>
      {children}
    </div>
  );
}

const gridComponents = { List: GridContainer, Item: GridItem };

/** The library as cards; only those near the visible part of the scroll container are drawn. */
export function RecipeGrid({ recipeIds, scrollParent }: { readonly recipeIds: ReadonlyArray<RecipeId>; readonly scrollParent: HTMLElement }) {
  const itemKey = useCallback((index: number) => recipeIds[index] ?? index, [recipeIds]);
  const itemContent = useCallback(
    (index: number) => {
      const id = recipeIds[index];
      return id ? <RecipeCard recipeId={id} /> : null;
    },
    [recipeIds],
  );
  // The 600 px of overscan widen the drawn range on both sides, so scrolling
  // mounts a few cards every frame; the grid's own "overscan" would mount them
  // in batches of a few rows, a longer frame every few frames.
  return (
    <VirtuosoGrid
      customScrollParent={scrollParent}
      totalCount={recipeIds.length}
      increaseViewportBy={600}
      components={gridComponents}
      computeItemKey={itemKey}
      itemContent={itemContent}
    />
  );
}
