import { useEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import { Clock, Search, SlidersHorizontal, Star, X } from "lucide-react";
import { useViewportClass } from "../../data";
import { Button, cn, Input } from "../../ui";
import { quickFilterOptions, type QuickFilterKey } from "../library/recipeFilters";

interface RecipeSearchBarProps {
  readonly query: string;
  readonly onQueryChange: (query: string) => void;
  readonly quickFilters: ReadonlyArray<QuickFilterKey>;
  readonly onQuickFiltersChange: (quickFilters: QuickFilterKey[]) => void;
  readonly suggestions: { readonly titles: ReadonlyArray<string> };
  readonly onAdvancedFiltersToggle?: () => void;
  readonly showAdvancedFilters: boolean;
  readonly className?: string;
}

const quickFilterIcons = { "high-rated": Star, "quick-meals": Clock } as const;

// Long enough for a click on a suggestion to land before the list goes.
const hideSuggestionsDelayMs = 200;

export function RecipeSearchBar({
  query,
  onQueryChange,
  quickFilters,
  onQuickFiltersChange,
  suggestions,
  onAdvancedFiltersToggle,
  showAdvancedFilters,
  className,
}: RecipeSearchBarProps) {
  const mobile = useViewportClass() === "mobile";
  const inputRef = useRef<HTMLInputElement>(null);
  const [suggesting, setSuggesting] = useState(false);
  const hideTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(hideTimer.current), []);

  const showSuggestions = suggesting && query.trim() !== "" && suggestions.titles.length > 0;
  const box = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);

  // The user has moved on to the results: a press outside the bar or any scrolling closes the list.
  useEffect(() => {
    if (!showSuggestions) return;
    const close = () => setSuggesting(false);
    const onPress = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) close();
    };
    document.addEventListener("pointerdown", onPress, true);
    window.addEventListener("scroll", close, true);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("scroll", close, true);
    };
  }, [showSuggestions]);

  // Back in the input after closing the list, focus must not open it again.
  const quietFocus = useRef(false);
  const backToInput = () => {
    quietFocus.current = true;
    inputRef.current?.focus();
    quietFocus.current = false;
  };
  const options = () => [...(list.current?.querySelectorAll<HTMLButtonElement>("button") ?? [])];
  // Arrow keys walk from the input through the suggestions; past the last one the list closes.
  const onKeys = (event: KeyboardEvent) => {
    if (!showSuggestions) return;
    const all = options();
    const at = all.indexOf(document.activeElement as HTMLButtonElement);
    if (event.key === "Escape") {
      event.preventDefault();
      setSuggesting(false);
      backToInput();
    } else if (event.key === "ArrowDown") {
      event.preventDefault();
      if (at === all.length - 1) {
        setSuggesting(false);
        backToInput();
      } else all[at + 1]?.focus();
    } else if (event.key === "ArrowUp" && at >= 0) {
      event.preventDefault();
      (at === 0 ? inputRef.current : all[at - 1])?.focus();
    }
  };
  const onFocusLeaves = (event: FocusEvent) => {
    if (box.current?.contains(event.relatedTarget as Node | null)) return;
    hideTimer.current = setTimeout(() => setSuggesting(false), hideSuggestionsDelayMs);
  };
  const toggle = (key: QuickFilterKey) =>
    onQuickFiltersChange(quickFilters.includes(key) ? quickFilters.filter((k) => k !== key) : [...quickFilters, key]);
  const clear = () => {
    onQueryChange("");
    onQuickFiltersChange([]);
    inputRef.current?.focus();
  };

  const quickFilterButtons = quickFilterOptions.map(({ key, label }) => {
    const Icon = quickFilterIcons[key];
    const on = quickFilters.includes(key);
    return (
      <Button key={key} type="button" size="sm" variant={on ? "default" : "outline"} aria-pressed={on} className="rounded-full" onClick={() => toggle(key)}>
        <Icon aria-hidden />
        {label}
      </Button>
    );
  });

  return (
    <div className={cn("space-y-2", className)} data-slot="recipe-search-bar">
      <div className="flex items-center gap-2">
        <div ref={box} className="relative min-w-0 flex-1" onKeyDown={onKeys} onBlur={onFocusLeaves} onFocus={() => clearTimeout(hideTimer.current)}>
          <Search className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
          <Input
            ref={inputRef}
            type="search"
            value={query}
            placeholder="Search recipes..."
            aria-label="Search recipes"
            autoComplete="off"
            className="h-10 bg-card pr-9 pl-9 [&::-webkit-search-cancel-button]:hidden"
            onChange={(event) => {
              onQueryChange(event.target.value);
              setSuggesting(true);
            }}
            onFocus={() => quietFocus.current || setSuggesting(true)}
          />
          {query !== "" || quickFilters.length > 0 ? (
            <button
              type="button"
              aria-label="Clear search"
              onClick={clear}
              className="absolute top-1/2 right-2 -translate-y-1/2 rounded-sm p-1 text-muted-foreground hover:text-foreground"
            >
              <X className="size-4" aria-hidden />
            </button>
          ) : null}
          {showSuggestions ? (
            <ul
              ref={list}
              role="listbox"
              aria-label="Suggestions"
              className="absolute inset-x-0 top-full z-40 mt-1 overflow-hidden rounded-md border bg-popover py-1 text-popover-foreground shadow-md"
            >
              {suggestions.titles.map((title, index) => (
                <li key={`${index}-${title}`} role="option" aria-selected={false}>
                  <button
                    type="button"
                    className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-secondary"
                    onClick={() => {
                      onQueryChange(title);
                      setSuggesting(false);
                    }}
                  >
                    <Search className="size-3.5 shrink-0 text-muted-foreground" aria-hidden />
                    <span className="truncate">{title}</span>
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </div>
        {mobile ? null : quickFilterButtons}
        {onAdvancedFiltersToggle ? (
          <Button
            type="button"
            size="icon"
            variant={showAdvancedFilters ? "default" : "outline"}
            aria-label="Advanced filters"
            aria-pressed={showAdvancedFilters}
            className="size-10"
            onClick={onAdvancedFiltersToggle}
          >
            <SlidersHorizontal aria-hidden />
          </Button>
        ) : null}
      </div>
      {mobile ? <div className="scrollbar-hide flex gap-2 overflow-x-auto">{quickFilterButtons}</div> : null}
    </div>
  );
}
