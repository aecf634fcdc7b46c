import { Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useSearchParams } from "react-router";
import {
  allRecipeTags,
  getRecipeSummary,
  searchSuggestions,
  useCreateRecipe,
  useIsBelowDesktop,
  useRecipeIds,
  useViewportClass,
  type CategoryId,
  type RecipeId,
} from "../data";
import { useCategories, useRecipeIdsInCategory } from "../categories";
import { scrollToTopEvent } from "../layout";
import { isDesktopShell } from "../shell";
import { AdvancedFilterPanel } from "./components/AdvancedFilterPanel";
import { CategoryChips } from "./components/CategoryChips";
import { FloatingAddRecipeButton } from "./components/FloatingAddRecipeButton";
import { ImportMenu } from "./components/ImportMenu";
import { RecipeGrid } from "./components/RecipeGrid";
import { RecipeListView } from "./components/RecipeListView";
import { RecipeSearchBar } from "./components/RecipeSearchBar";
import { RecipesEmptyState } from "./components/RecipesEmptyState";
import { SearchIndexStatus } from "./components/SearchIndexStatus";
import { SortSelector } from "./components/SortSelector";
import { ViewModeToggle, type ViewMode } from "./components/ViewModeToggle";
import { useLibrarySearch, useRecipeSummariesVersion } from "./hooks";
import { arrangeRecipeIds, isSearching } from "./library/libraryRecipeIds";
import {
  changePanelFilters,
  hasFilters as filtersInForce,
  toggleQuickFilter,
  type FilterState,
  type QuickFilterKey,
  type RecipeFilters,
} from "./library/recipeFilters";
import type { SortDirection, SortField } from "./library/sortOptions";
import { LibraryContext } from "./libraryContext";
import { RecipeSheetHost } from "./RecipeSheetHost";
import { useScreenDialogs } from "../screenDialogs";
import { useScrollParent } from "./scrollParent";

interface RecipesPageProps {
  readonly textSearch: string;
  readonly setTextSearch: (text: string) => void;
}

const noFilters: FilterState = { quickFilters: [], filters: {} };
const noTags: ReadonlyArray<string> = [];

/** The library: searched, filtered, narrowed to a category, sorted, as a grid or a list. */
export function RecipesPage({ textSearch, setTextSearch }: RecipesPageProps) {
  const [filterState, setFilterState] = useState<FilterState>(noFilters);
  const [showAdvanced, setShowAdvanced] = useState(false);
  const [viewMode, setViewMode] = useState<ViewMode>("grid");
  const [importing, setImporting] = useState<"file" | "url" | null>(null);
  const { ImportFromFile, ImportFromUrl } = useScreenDialogs();
  const [sort, setSort] = useState<{ field: SortField; direction: SortDirection }>({ field: "alphabetical", direction: "asc" });
  const [searchParams, setSearchParams] = useSearchParams();
  const viewport = useViewportClass();
  const mobile = viewport === "mobile";
  // Without the sidebar (phones and tablets) the floating button is the only add control.
  const noSidebar = useIsBelowDesktop();

  const allIds = useRecipeIds();
  const version = useRecipeSummariesVersion();
  const categories = useCategories();
  const categoryId = (searchParams.get("category") || null) as CategoryId | null;
  const categoryIds = useRecipeIdsInCategory(categoryId);
  const recipeId = (searchParams.get("recipeId") || null) as RecipeId | null;
  const { filters, quickFilters } = filterState;
  const searchResult = useLibrarySearch(textSearch, filters.selectedTags ?? noTags);
  const searching = isSearching(textSearch, filters);

  // The whole library's list and the search's are kept apart, so typing the
  // first letter or clearing the text does not filter and sort the library again.
  // The summaries are read through `getRecipeSummary`; `version` says when they changed.
  const listOf = useCallback(
    (base: ReadonlyArray<RecipeId>) =>
      arrangeRecipeIds(base, { filters, categoryIds, sortField: sort.field, sortDirection: sort.direction }, getRecipeSummary),
    [filters, categoryIds, sort, version], // eslint-disable-line react-hooks/exhaustive-deps -- the summaries follow `version`
  );
  const libraryIds = useMemo(() => listOf(allIds), [listOf, allIds]);
  const searchedIds = useMemo(() => (searchResult ? listOf(searchResult) : null), [listOf, searchResult]);
  const shownIds = searching ? (searchedIds ?? libraryIds) : libraryIds;

  // The titles and tags are the library's, which `version` follows: a tag added to a recipe shows at once.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the library follows `version`
  const suggestions = useMemo(() => ({ titles: searchSuggestions(textSearch, 5).titles }), [textSearch, version]);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the library follows `version`
  const allTags = useMemo(() => (showAdvanced ? allRecipeTags() : []), [showAdvanced, version]);

  const rootRef = useRef<HTMLDivElement>(null);
  const scrollParent = useScrollParent(rootRef);
  useEffect(() => {
    const scrollToTop = () => scrollParent?.scrollTo({ top: 0, behavior: "smooth" });
    window.addEventListener(scrollToTopEvent, scrollToTop);
    return () => window.removeEventListener(scrollToTopEvent, scrollToTop);
  }, [scrollParent]);

  const setParam = useCallback(
    (name: "recipeId" | "category", value: string | null) =>
      setSearchParams((params) => {
        const next = new URLSearchParams(params);
        if (value === null) next.delete(name);
        else next.set(name, value);
        return next;
      }),
    [setSearchParams],
  );
  const openRecipe = useCallback((id: RecipeId) => setParam("recipeId", id), [setParam]);
  const library = useMemo(() => ({ openRecipe, scrollParent }), [openRecipe, scrollParent]);

  const createRecipe = useCreateRecipe();
  const addRecipe = () => openRecipe(createRecipe());

  const changeQuickFilters = (next: ReadonlyArray<QuickFilterKey>) =>
    setFilterState((state) => {
      const changed = [...state.quickFilters.filter((key) => !next.includes(key)), ...next.filter((key) => !state.quickFilters.includes(key))];
      return changed.reduce(toggleQuickFilter, state);
    });
  const changePanel = (next: RecipeFilters) => setFilterState((state) => changePanelFilters(state.quickFilters, next));
  const clearFilters = () => setFilterState(noFilters);
  const clearAll = () => {
    clearFilters();
    setTextSearch("");
  };

  const count = shownIds.length;
  return (
    <LibraryContext value={library}>
      <div ref={rootRef} className="min-h-full" data-slot="recipes-page">
        <header className="sticky top-0 z-30 space-y-3 border-b bg-background px-4 pt-[calc(var(--safe-top)+1rem)] pb-3">
          <RecipeSearchBar
            query={textSearch}
            onQueryChange={setTextSearch}
            quickFilters={quickFilters}
            onQuickFiltersChange={changeQuickFilters}
            suggestions={suggestions}
            onAdvancedFiltersToggle={() => setShowAdvanced((shown) => !shown)}
            showAdvancedFilters={showAdvanced}
          />
          {showAdvanced ? <AdvancedFilterPanel value={filters} onChange={changePanel} onClear={clearFilters} allTags={allTags} /> : null}
          <div className="flex items-center justify-between gap-3">
            <div className="flex min-w-0 items-baseline gap-2">
              <h1 className="truncate text-2xl font-semibold">All Recipes</h1>
              <span className="shrink-0 text-sm text-muted-foreground" data-slot="recipe-count">
                {count} {count === 1 ? "recipe" : "recipes"}
              </span>
            </div>
            <div className="flex shrink-0 items-center gap-2">
              {mobile ? null : (
                <>
                  <SortSelector value={sort.field} direction={sort.direction} onChange={(field, direction) => setSort({ field, direction })} />
                  <ViewModeToggle value={viewMode} onChange={setViewMode} />
                </>
              )}
              {/* An empty library offers importing in its own empty state. */}
              {allIds.length > 0 ? (
                <ImportMenu
                  onImportFile={() => setImporting("file")}
                  onImportUrl={isDesktopShell() ? () => setImporting("url") : undefined}
                  showLabel={!mobile}
                />
              ) : null}
            </div>
          </div>
          <SearchIndexStatus />
          {mobile && categories.length > 0 ? (
            <CategoryChips categories={categories} selected={categoryId} onSelect={(id) => setParam("category", id)} />
          ) : null}
        </header>
        {count === 0 ? (
          <RecipesEmptyState
            onCreate={addRecipe}
            onImport={() => setImporting("file")}
            onImportUrl={isDesktopShell() ? () => setImporting("url") : undefined}
            hasFilters={filtersInForce(textSearch, filterState)}
            onClearFilters={clearAll}
          />
        ) : viewMode === "list" ? (
          <RecipeListView recipeIds={shownIds} className="p-6" />
        ) : scrollParent ? (
          <RecipeGrid recipeIds={shownIds} scrollParent={scrollParent} />
        ) : null}
        {noSidebar && count > 0 ? <FloatingAddRecipeButton onCreate={addRecipe} /> : null}
      </div>
      <Suspense fallback={null}>
        {importing === "file" ? <ImportFromFile open onOpenChange={(open) => setImporting(open ? "file" : null)} /> : null}
        {importing === "url" ? <ImportFromUrl open onOpenChange={(open) => setImporting(open ? "url" : null)} /> : null}
      </Suspense>
      {/* The recipe sheet, shown while the address holds `recipeId`. */}
      {recipeId ? <RecipeSheetHost recipeId={recipeId} recipeIds={allIds} /> : null}
    </LibraryContext>
  );
}
