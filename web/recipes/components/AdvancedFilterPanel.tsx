import { useEffect, useRef, useState, type ReactNode } from "react";
import { Clock, Search, Star, Tag, X } from "lucide-react";
import {
  Badge,
  Button,
  cn,
  Input,
  Slider,
  TagPicker,
} from "../../ui";
import { formatMaxCookTime, hasPanelFilters, type RecipeFilters } from "../library/recipeFilters";

interface AdvancedFilterPanelProps {
  readonly value: RecipeFilters;
  readonly onChange: (filters: RecipeFilters) => void;
  readonly onClear: () => void;
  readonly allTags: ReadonlyArray<string>;
  readonly className?: string;
}

/** The filters with one field set, or without it when the value is absent. */
const withField = <K extends keyof RecipeFilters>(filters: RecipeFilters, key: K, value: RecipeFilters[K] | undefined): RecipeFilters => {
  const { [key]: _, ...rest } = filters;
  return value === undefined ? rest : { ...rest, [key]: value };
};

const ingredientDelayMs = 300;
const anyCookTime = 120;

function FilterField({ icon, label, value, children }: { readonly icon: ReactNode; readonly label: string; readonly value?: string; readonly children: ReactNode }) {
  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between gap-2 text-sm">
        <span className="inline-flex items-center gap-1.5 font-medium">
          {icon}
          {label}
        </span>
        {value !== undefined ? <span className="text-muted-foreground">{value}</span> : null}
      </div>
      {children}
    </div>
  );
}

function ScaleLabels({ labels }: { readonly labels: ReadonlyArray<string> }) {
  return (
    <div className="flex justify-between text-xs text-muted-foreground">
      {labels.map((label) => (
        <span key={label}>{label}</span>
      ))}
    </div>
  );
}

/** The ingredient text: the input answers at once, the filter follows 300 ms after the last keystroke. */
function IngredientSearch({ value, onChange }: { readonly value: string | undefined; readonly onChange: (text: string | undefined) => void }) {
  const [draft, setDraft] = useState(value ?? "");
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const latestOnChange = useRef(onChange);
  latestOnChange.current = onChange;
  // The text in force may change from outside ("Clear All", "Clear Filters").
  useEffect(() => {
    clearTimeout(timer.current);
    setDraft(value ?? "");
  }, [value]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return (
    <Input
      value={draft}
      placeholder="e.g., chicken, garlic..."
      aria-label="Search ingredients"
      className="bg-card"
      onChange={(event) => {
        const text = event.target.value;
        setDraft(text);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => latestOnChange.current(text === "" ? undefined : text), ingredientDelayMs);
      }}
    />
  );
}

export function AdvancedFilterPanel({ value, onChange, onClear, allTags, className }: AdvancedFilterPanelProps) {
  const selectedTags = value.selectedTags ?? [];
  const toggleTag = (tag: string) => {
    const next = selectedTags.includes(tag) ? selectedTags.filter((t) => t !== tag) : [...selectedTags, tag];
    onChange(withField(value, "selectedTags", next.length > 0 ? next : undefined));
  };
  const anyFilter = hasPanelFilters(value);
  const cookTimeText = formatMaxCookTime(value.maxCookTime);
  const ratingText = value.minRating === undefined ? "Any" : `${value.minRating}/10`;
  return (
    <div className={cn("rounded-xl border bg-card p-4 text-card-foreground shadow-xs", className)} data-slot="advanced-filter-panel">
      <div className="grid grid-cols-1 gap-6 md:grid-cols-2 lg:grid-cols-4">
        <FilterField icon={<Clock className="size-4" aria-hidden />} label="Max Cook Time" value={cookTimeText}>
          <Slider
            aria-label="Max Cook Time"
            valueText={cookTimeText}
            min={15}
            max={anyCookTime}
            step={15}
            value={[value.maxCookTime ?? anyCookTime]}
            onValueChange={([minutes]) => onChange(withField(value, "maxCookTime", minutes === anyCookTime ? undefined : minutes))}
          />
          <ScaleLabels labels={["15m", "30m", "1h", "2h+"]} />
        </FilterField>
        <FilterField
          icon={<Star className="size-4" aria-hidden />}
          label="Minimum Rating"
          value={ratingText}
        >
          <Slider
            aria-label="Minimum Rating"
            valueText={ratingText}
            min={0}
            max={10}
            step={1}
            value={[value.minRating ?? 0]}
            onValueChange={([rating]) => onChange(withField(value, "minRating", rating ? rating : undefined))}
          />
          <ScaleLabels labels={["Any", "5", "10"]} />
        </FilterField>
        <FilterField icon={<Search className="size-4" aria-hidden />} label="Search Ingredients">
          <IngredientSearch value={value.ingredientSearch} onChange={(text) => onChange(withField(value, "ingredientSearch", text))} />
        </FilterField>
        <FilterField icon={<Tag className="size-4" aria-hidden />} label="Tags">
          <TagPicker allTags={allTags} selected={selectedTags} onToggle={toggleTag}>
            <Button type="button" variant="outline" className="w-full justify-start bg-card font-normal">
              {selectedTags.length > 0 ? `${selectedTags.length} selected` : "Select tags..."}
            </Button>
          </TagPicker>
        </FilterField>
      </div>
      {selectedTags.length > 0 || anyFilter ? (
        <div className="mt-4 flex flex-wrap items-center gap-2 border-t pt-4">
          {selectedTags.map((tag) => (
            <Badge key={tag} variant="secondary" asChild>
              <button type="button" onClick={() => toggleTag(tag)} aria-label={`Remove tag ${tag}`}>
                {tag}
                <X aria-hidden />
              </button>
            </Badge>
          ))}
          {anyFilter ? (
            <Button type="button" variant="ghost" size="sm" className="ml-auto" onClick={onClear}>
              Clear All
            </Button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
