import { useMemo, useState } from "react";
import { Clock, Search, Star, Tag, X } from "lucide-react";
import { allRecipeTags, getRecipeSummary, type RecipeId } from "../../data";
import { Badge, Button, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, TagPicker, cn } from "../../ui";
import { longDayTitle, slotLabel } from "../calendar/dateTexts";
import { recipeCountText } from "../recipeCount";
import { filterPickerRecipeIds, hasActiveCriteria, pickerRowLimit, type QuickFilter } from "./pickerFilter";
import { RecipePickerRow } from "./RecipePickerRow";
import { useDebouncedValue } from "./useDebouncedValue";

interface RecipePickerProps {
  /** Candidates in the order shown. */
  readonly allRecipeIds: ReadonlyArray<RecipeId>;
  /** The slot values offered: meal types or courses. */
  readonly mealTypes: ReadonlyArray<string>;
  readonly onSelect: (recipeId: RecipeId, slot: string) => void;
  readonly onClose: () => void;
  readonly date?: Date;
}

const searchDelayMs = 150;

const quickFilterButtons: ReadonlyArray<{ filter: QuickFilter; label: string; Icon: typeof Star }> = [
  { filter: "high-rated", label: "High Rated", Icon: Star },
  { filter: "quick-meals", label: "Quick Meals", Icon: Clock },
];

export const RecipePicker = ({ allRecipeIds, mealTypes, onSelect, onClose, date }: RecipePickerProps) => {
  const [text, setText] = useState("");
  const debouncedText = useDebouncedValue(text, searchDelayMs);
  const [slot, setSlot] = useState(mealTypes[0] ?? "dinner");
  const [quickFilters, setQuickFilters] = useState<ReadonlySet<QuickFilter>>(new Set());
  const [tags, setTags] = useState<ReadonlyArray<string>>([]);
  const [tagListOpen, setTagListOpen] = useState(false);
  const [knownTags] = useState(() => allRecipeTags());

  const results = useMemo(
    () => filterPickerRecipeIds(allRecipeIds, getRecipeSummary, { text: debouncedText, tags, quickFilters }),
    [allRecipeIds, debouncedText, tags, quickFilters],
  );
  const active = hasActiveCriteria({ text, tags, quickFilters });

  const clear = () => {
    setText("");
    setQuickFilters(new Set());
    setTags([]);
  };
  const toggleQuick = (filter: QuickFilter) =>
    setQuickFilters((current) => {
      const next = new Set(current);
      if (!next.delete(filter)) next.add(filter);
      return next;
    });
  const toggleTag = (tag: string) =>
    setTags((current) => (current.includes(tag) ? current.filter((t) => t !== tag) : [...current, tag]));
  const choose = (recipeId: RecipeId) => {
    onSelect(recipeId, slot);
    onClose();
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3" data-slot="recipe-picker">
      <div className="flex items-center justify-between gap-3">
        {date && <div className="text-sm font-medium">{longDayTitle(date)}</div>}
        <Select value={slot} onValueChange={setSlot}>
          <SelectTrigger size="sm" className={cn("w-36", !date && "ml-auto")} aria-label="Slot">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {mealTypes.map((value) => (
              <SelectItem key={value} value={value}>
                {slotLabel(value)}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>

      <div className="relative">
        <Search className="pointer-events-none absolute left-3 top-1/2 size-4 -translate-y-1/2 text-muted-foreground" />
        <Input
          value={text}
          onChange={(event) => setText(event.target.value)}
          placeholder="Search recipes..."
          aria-label="Search recipes"
          className="px-9"
          autoFocus
        />
        {active && (
          <button
            type="button"
            aria-label="Clear search"
            onClick={clear}
            className="absolute right-2 top-1/2 -translate-y-1/2 rounded-sm p-1 text-muted-foreground hover:text-foreground"
          >
            <X className="size-4" />
          </button>
        )}
      </div>

      <div className="flex flex-wrap items-center gap-2">
        {quickFilterButtons.map(({ filter, label, Icon }) => {
          const on = quickFilters.has(filter);
          return (
            <Button
              key={filter}
              variant={on ? "default" : "outline"}
              size="sm"
              aria-pressed={on}
              onClick={() => toggleQuick(filter)}
            >
              <Icon className={cn(on && "fill-current")} />
              {label}
            </Button>
          );
        })}
        <TagPicker allTags={knownTags} selected={tags} onToggle={toggleTag} open={tagListOpen} onOpenChange={setTagListOpen}>
          <Button variant="outline" size="sm">
            <Tag />
            Tags
            {tags.length > 0 && (
              <Badge variant="secondary" className="ml-0.5 px-1.5 py-0">
                {tags.length}
              </Badge>
            )}
          </Button>
        </TagPicker>
      </div>
      {tags.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {tags.map((tag) => (
            <Badge key={tag} variant="secondary" asChild>
              <button type="button" onClick={() => toggleTag(tag)} aria-label={`Remove tag ${tag}`}>
                {tag}
                <X />
              </button>
            </Badge>
          ))}
        </div>
      )}

      <div className="text-xs text-muted-foreground" data-slot="picker-count">
        {recipeCountText(results.length)}
      </div>
      <div className="-mx-2 min-h-0 flex-1 overflow-y-auto px-2" data-slot="picker-results" data-search={debouncedText}>
        {results.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-10 text-center text-sm text-muted-foreground">
            No recipes found
            {active && (
              <Button variant="link" size="sm" onClick={clear}>
                Clear filters
              </Button>
            )}
          </div>
        ) : (
          results.slice(0, pickerRowLimit).map((id) => <RecipePickerRow key={id} recipeId={id} onSelect={choose} />)
        )}
      </div>
    </div>
  );
};
