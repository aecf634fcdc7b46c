import { BookOpen, Check, Clock, Search, Sparkles } from "lucide-react";
import { useState } from "react";
import { textTooLong, writeTooLarge, type CollectionId } from "../../data";
import { RecipeResultList } from "../../recipeParts";
import {
  Badge, Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label,
  Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Separator, Slider, useFieldProblem,
} from "../../ui";
import { maxTimeOptions } from "../collections";
import { useCreateSmartCollection } from "../hooks/collectionHooks";
import { useRecipeSearch } from "../hooks/useRecipeSearch";
import { smartCollectionRecord } from "../magazineCollection";
import { criteriaFromEntries, emptyEntries, withinMaxTime, type SmartMagazineEntries } from "./smartMagazineEntries";
import { MagazineTagsField } from "./MagazineTagsField";

interface CreateSmartMagazineDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly onCreated?: (collectionId: CollectionId) => void;
}

const previewLimit = 100;
const previewShown = 20;

export const CreateSmartMagazineDialog = ({ open, onOpenChange, onCreated }: CreateSmartMagazineDialogProps) => {
  const [entries, setEntries] = useState<SmartMagazineEntries>(emptyEntries);
  const set = (changes: Partial<SmartMagazineEntries>) => setEntries((current) => ({ ...current, ...changes }));
  const criteria = criteriaFromEntries(entries);
  const { results, allTags } = useRecipeSearch({
    query: entries.searchText,
    ...(entries.tags.length > 0 ? { tags: entries.tags } : {}),
    ...(entries.minRating > 0 ? { minRating: entries.minRating } : {}),
    limit: previewLimit,
  });
  const preview = withinMaxTime(results, entries.maxTime);
  const createCollection = useCreateSmartCollection();
  const name = entries.name.trim();
  const nameProblem = useFieldProblem(textTooLong("A magazine name", name));
  const searchProblem = useFieldProblem(criteria === null ? undefined : writeTooLarge("A search text", smartCollectionRecord(name, criteria)));
  const refused = nameProblem.message !== null || searchProblem.message !== null;
  const canCreate = name !== "" && criteria !== null && preview.length > 0 && !refused;

  const create = () => {
    if (!canCreate) return;
    const id = createCollection(name, criteria);
    if (!id) return;
    onCreated?.(id);
    setEntries(emptyEntries);
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[85vh] sm:max-w-[42rem]" data-slot="create-smart-magazine">
        <DialogHeader>
          <DialogTitle className="flex items-center justify-center gap-2 font-heading text-xl sm:justify-start">
            <Sparkles className="size-5 text-primary" aria-hidden />
            Create Smart Magazine
          </DialogTitle>
          <DialogDescription>
            Define search criteria and your magazine will automatically update when new recipes match.
          </DialogDescription>
        </DialogHeader>

        <div className="space-y-2">
          <Label htmlFor="magazine-name">Magazine Name *</Label>
          <Input
            id="magazine-name"
            placeholder="e.g., Quick Weeknight Dinners"
            {...nameProblem.fieldProps}
            value={entries.name}
            onChange={(event) => set({ name: event.target.value })}
          />
          {nameProblem.message}
        </div>

        <Separator />
        <h3 className="flex items-center gap-2 text-sm font-semibold">
          <Search className="size-4" aria-hidden />
          Search Criteria
        </h3>
        <div className="space-y-2">
          <Label htmlFor="magazine-search">Text Search</Label>
          <Input
            id="magazine-search"
            placeholder="Search in titles, ingredients, method..."
            {...searchProblem.fieldProps}
            value={entries.searchText}
            onChange={(event) => set({ searchText: event.target.value })}
          />
          {searchProblem.message}
        </div>
        <div className="space-y-2">
          <Label htmlFor="magazine-tags">Tags</Label>
          <MagazineTagsField id="magazine-tags" allTags={allTags} selected={entries.tags} onChange={(tags) => set({ tags })} />
        </div>
        <div className="space-y-3">
          <Label id="magazine-rating">Minimum Rating: {entries.minRating > 0 ? `${entries.minRating}/10` : "Any"}</Label>
          <Slider
            aria-labelledby="magazine-rating"
            min={0}
            max={10}
            step={1}
            value={[entries.minRating]}
            onValueChange={([value]) => set({ minRating: value ?? 0 })}
          />
        </div>
        <div className="space-y-2">
          <Label htmlFor="magazine-time" className="flex items-center gap-1.5">
            <Clock className="size-4" aria-hidden />
            Maximum Cook Time
          </Label>
          <Select value={entries.maxTime} onValueChange={(maxTime) => set({ maxTime })}>
            <SelectTrigger id="magazine-time" className="w-full">
              <SelectValue placeholder="Any time" />
            </SelectTrigger>
            <SelectContent>
              {maxTimeOptions.map((option) => (
                <SelectItem key={option.value} value={option.value}>{option.label}</SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>

        <Separator />
        <div className="flex items-center gap-2">
          <h3 className="flex items-center gap-2 text-sm font-semibold">
            <BookOpen className="size-4" aria-hidden />
            Matching Recipes
          </h3>
          <Badge variant="secondary" data-slot="preview-count">{preview.length} recipes</Badge>
        </div>
        {!criteria ? (
          <div className="flex flex-col items-center gap-2 py-6 text-sm text-muted-foreground">
            <Search className="size-6" aria-hidden />
            Set search criteria to see matching recipes
          </div>
        ) : preview.length === 0 ? (
          <div className="flex flex-col items-center gap-1 py-6 text-center text-sm text-muted-foreground">
            <BookOpen className="size-6" aria-hidden />
            <p className="font-medium text-foreground">No recipes match your criteria</p>
            <p>Try adjusting your search</p>
          </div>
        ) : (
          <div>
            <div className="h-48 overflow-y-auto rounded-md border">
              <RecipeResultList results={preview.slice(0, previewShown)} />
            </div>
            {preview.length > previewShown ? (
              <p className="mt-2 text-center text-xs text-muted-foreground">+{preview.length - previewShown} more recipes</p>
            ) : null}
          </div>
        )}

        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>Cancel</Button>
          <Button onClick={create} disabled={!canCreate}>
            <Check aria-hidden />
            Create Smart Magazine
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
};
