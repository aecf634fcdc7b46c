import { BookOpen, Plus, SearchX } from "lucide-react";
import { Button } from "../../ui";

interface RecipesEmptyStateProps {
  /** Offered only when given. */
  readonly onImport?: () => void;
  readonly onImportUrl?: () => void;
  readonly onCreate: () => void;
  readonly hasFilters: boolean;
  readonly onClearFilters: () => void;
}

export function RecipesEmptyState({ onImport, onImportUrl, onCreate, hasFilters, onClearFilters }: RecipesEmptyStateProps) {
  const Icon = hasFilters ? SearchX : BookOpen;
  return (
    <div className="flex flex-col items-center px-6 py-16 text-center" data-slot="recipes-empty-state">
      <div className="mb-4 flex size-16 items-center justify-center rounded-full bg-muted text-muted-foreground">
        <Icon className="size-8" aria-hidden />
      </div>
      <h2 className="text-xl font-semibold">{hasFilters ? "No matching recipes" : "No recipes yet"}</h2>
      <p className="mt-2 max-w-sm text-sm text-muted-foreground">
        {hasFilters
          ? "Try adjusting your search or filters to find what you're looking for"
          : "Get started by adding your first recipe or importing from another app"}
      </p>
      <div className="mt-6 flex flex-col gap-2 sm:flex-row">
        {hasFilters ? (
          <Button type="button" variant="outline" onClick={onClearFilters}>
            Clear Filters
          </Button>
        ) : (
          <>
            {onImportUrl ? (
              <Button type="button" variant="outline" onClick={onImportUrl}>
                Import from URL
              </Button>
            ) : null}
            {onImport ? (
              <Button type="button" variant="outline" onClick={onImport}>
                Import File
              </Button>
            ) : null}
            <Button type="button" onClick={onCreate}>
              <Plus aria-hidden />
              Add Recipe
            </Button>
          </>
        )}
      </div>
    </div>
  );
}
