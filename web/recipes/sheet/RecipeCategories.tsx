import { Check, PlusIcon, TagIcon, XIcon } from "lucide-react";
import { useMemo } from "react";
import { useCategories, useCategoryTree, useRecipeCategoryLinks, useToggleRecipeCategory, type CategoryNode } from "../../categories";
import type { CategoryId, RecipeId } from "../../data";
import { Badge, Button, cn, Popover, PopoverContent, PopoverTrigger } from "../../ui";

/** The tree as rows in reading order, each with its depth. */
const flattenCategoryTree = (nodes: ReadonlyArray<CategoryNode>, depth = 0): Array<{ readonly node: CategoryNode; readonly depth: number }> =>
  nodes.flatMap((node) => [{ node, depth }, ...flattenCategoryTree(node.children, depth + 1)]);

/** The recipe's categories as chips, and the tree to pick them from; nothing while no category exists. */
export function RecipeCategories({ recipeId }: { readonly recipeId: RecipeId }) {
  const categories = useCategories();
  const tree = useCategoryTree();
  const links = useRecipeCategoryLinks(recipeId);
  const toggle = useToggleRecipeCategory(recipeId, links);
  const rows = useMemo(() => flattenCategoryTree(tree), [tree]);
  const names = useMemo(() => new Map<CategoryId, string>(categories.map((category) => [category.id, category.name])), [categories]);
  // Links to a deleted category are kept, but not shown.
  const chosen = useMemo(() => [...new Set(links.map((link) => link.categoryId))].filter((id) => names.has(id)), [links, names]);
  if (categories.length === 0 && chosen.length === 0) return null;

  return (
    <div className="flex flex-wrap items-center gap-1.5" data-slot="recipe-categories">
      {chosen.map((id) => (
        <Badge key={id} variant="secondary" className="gap-1 pr-1">
          <TagIcon aria-hidden />
          {names.get(id)}
          <button type="button" aria-label={`Remove from ${names.get(id)}`} className="rounded-sm p-0.5 hover:bg-muted" onClick={() => toggle(id)}>
            <XIcon className="size-3" aria-hidden />
          </button>
        </Badge>
      ))}
      <Popover>
        <PopoverTrigger asChild>
          <Button variant="outline" size="sm" className="h-6 rounded-full px-2 text-xs">
            <PlusIcon aria-hidden />
            Categories
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-64 p-1" aria-label="Pick categories">
          <div role="group" aria-label="Categories" className="max-h-72 overflow-y-auto">
            {rows.map(({ node, depth }) => {
              const on = chosen.includes(node.id);
              return (
                <button
                  key={node.id}
                  type="button"
                  role="checkbox"
                  aria-checked={on}
                  onClick={() => toggle(node.id)}
                  style={{ paddingLeft: `${0.5 + depth * 1.25}rem` }}
                  className="flex w-full items-center gap-2 rounded-sm py-1.5 pr-2 text-left text-sm hover:bg-secondary"
                >
                  <span
                    aria-hidden
                    className={cn(
                      "flex size-4 shrink-0 items-center justify-center rounded-sm border",
                      on ? "border-primary bg-primary text-primary-foreground" : "border-input",
                    )}
                  >
                    {on ? <Check className="size-3" /> : null}
                  </span>
                  <span className="truncate">{node.name}</span>
                </button>
              );
            })}
          </div>
        </PopoverContent>
      </Popover>
    </div>
  );
}
