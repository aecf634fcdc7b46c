import { useEffect, useRef, useState } from "react";
import { ChevronRight, MapPin, Trash2 } from "lucide-react";
import { defaultAisles, textTooLong } from "../../data";
import {
  Button, Checkbox, Collapsible, CollapsibleContent, CollapsibleTrigger, Input, Select, SelectContent, SelectItem,
  SelectTrigger, SelectValue, cn, useFieldProblem,
} from "../../ui";
import { groceryItemSubject } from "../hooks/groceryListView";
import type { AggregatedGroceryItem } from "../mergedView";
import { sourceQuantityText } from "../sourceQuantity";
import { aisleButtonFocusWanted, wantAisleButtonFocus } from "./aisleButtonFocus";

interface GroceryItemRowProps {
  readonly item: AggregatedGroceryItem;
  readonly onToggle: (ticked: boolean) => void;
  readonly onDelete: () => void;
  readonly onChangeAisle: (aisle: string) => void;
  readonly onRename: (name: string) => void;
}

const revealOnHover = "opacity-0 group-hover:opacity-100 focus-visible:opacity-100 touch:opacity-100";

const NameField = ({ item, onRename }: Pick<GroceryItemRowProps, "item" | "onRename">) => {
  const [editing, setEditing] = useState<string | null>(null);
  const problem = editing === null ? undefined : textTooLong(groceryItemSubject, editing.trim());
  const { fieldProps, message } = useFieldProblem(problem);
  if (editing === null) {
    return (
      <button
        type="button"
        className={cn("min-w-0 truncate text-left", item.isChecked && "text-muted-foreground line-through")}
        onClick={() => setEditing(item.displayName)}
      >
        {item.displayName}
      </button>
    );
  }
  // A name over its limit is not taken: the field stays, with what is wrong said under it.
  const commit = () => {
    if (problem) return;
    const name = editing.trim();
    if (name && name !== item.displayName) onRename(name);
    setEditing(null);
  };
  return (
    <div className="min-w-0 flex-1 space-y-1">
      <Input
        autoFocus
        aria-label="Item name"
        className="h-8"
        {...fieldProps}
        value={editing}
        onChange={(event) => setEditing(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
          if (event.key === "Escape") setEditing(null);
        }}
      />
      {message}
    </div>
  );
};

const AisleChoice = ({ item, onChangeAisle }: Pick<GroceryItemRowProps, "item" | "onChangeAisle">) => {
  const [choosing, setChoosing] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (choosing || !aisleButtonFocusWanted(item.normalizedItem)) return;
    // Not within the key press that chose the aisle: its Enter would press the button too.
    const timer = setTimeout(() => button.current?.focus());
    return () => clearTimeout(timer);
  });
  const closeChoice = () => {
    wantAisleButtonFocus(item.normalizedItem);
    setChoosing(false);
  };
  if (!choosing) {
    return (
      <Button ref={button} data-aisle-button={item.normalizedItem} variant="ghost" size="icon-sm" title="Change aisle"
        aria-label="Change aisle" className={revealOnHover} onClick={() => setChoosing(true)}>
        <MapPin />
      </Button>
    );
  }
  return (
    <Select
      defaultOpen
      value={item.aisle}
      onOpenChange={(open) => !open && closeChoice()}
      onValueChange={(aisle) => {
        onChangeAisle(aisle);
        closeChoice();
      }}
    >
      <SelectTrigger size="sm" className="w-44" aria-label="Aisle">
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {defaultAisles.map((aisle) => <SelectItem key={aisle.name} value={aisle.name}>{aisle.name}</SelectItem>)}
      </SelectContent>
    </Select>
  );
};

/** One merged item: ticking, renaming, re-filing and deleting reach every row behind it. */
export const GroceryItemRow = ({ item, onToggle, onDelete, onChangeAisle, onRename }: GroceryItemRowProps) => {
  const fromRecipes = item.sources.filter((source) => source.recipeName);
  // Two lines of one recipe are still one recipe.
  const recipeCount = new Set(fromRecipes.map((source) => source.recipeId ?? source.recipeName)).size;
  return (
    <div data-slot="grocery-item" className="group px-3 py-2">
      <div className="flex min-h-8 items-center gap-3">
        <Checkbox checked={item.isChecked} aria-label={item.displayName} onCheckedChange={(state) => onToggle(state === true)} />
        {/* A long total ('68 cloves + 1 head + 3 tbsp') goes to the next line rather than hide the name. */}
        <div className="flex min-w-0 flex-1 flex-wrap items-baseline gap-x-1.5">
          <NameField item={item} onRename={onRename} />
          {item.totalQuantity && <span className="min-w-0 text-sm text-muted-foreground">({item.totalQuantity})</span>}
        </div>
        <AisleChoice item={item} onChangeAisle={onChangeAisle} />
        <Button variant="ghost" size="icon-sm" aria-label="Delete item" className={revealOnHover} onClick={onDelete}>
          <Trash2 />
        </Button>
      </div>
      {fromRecipes.length > 1 && (
        <Collapsible className="pl-7">
          <CollapsibleTrigger className="group/sources flex items-center gap-1 text-xs text-muted-foreground">
            <ChevronRight className="size-3 transition-transform group-data-[state=open]/sources:rotate-90" />
            From {recipeCount} {recipeCount === 1 ? "recipe" : "recipes"}
          </CollapsibleTrigger>
          <CollapsibleContent>
            <ul className="mt-1 space-y-0.5 text-xs text-muted-foreground">
              {fromRecipes.map((source) => (
                <li key={source.id}>{source.recipeName}{source.quantity ? ` (${sourceQuantityText(source.quantity)})` : ""}</li>
              ))}
            </ul>
          </CollapsibleContent>
        </Collapsible>
      )}
    </div>
  );
};
