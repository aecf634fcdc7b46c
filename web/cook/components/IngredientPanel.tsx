import { Check, Minus, Plus } from "lucide-react";
import type { RecipeIngredient } from "../../data";
import { Badge, Button, cn } from "../../ui";
import { checklistText } from "../cookModel";

interface IngredientPanelProps {
  readonly checklist: ReadonlyArray<RecipeIngredient>;
  readonly ticked: ReadonlySet<string>;
  readonly onToggle: (ingredientId: string) => void;
  readonly baseServings: number;
  readonly servings: number;
  readonly onServingsChange: (servings: number) => void;
}

/** The checklist with the servings control; the lines are scaled only on this screen. */
export const IngredientPanel = ({ checklist, ticked, onToggle, baseServings, servings, onServingsChange }: IngredientPanelProps) => (
  <div className="flex flex-col gap-3" data-slot="ingredient-panel">
    <p className="text-sm text-muted-foreground">
      {checklist.filter((row) => ticked.has(row.id)).length}/{checklist.length} done
    </p>
    {baseServings > 0 && (
      <div className="flex items-center gap-2 text-sm">
        <span>Servings:</span>
        <Button variant="outline" size="icon-sm" aria-label="Decrease servings" onClick={() => onServingsChange(Math.max(1, servings - 1))}>
          <Minus />
        </Button>
        <span className="w-6 text-center font-medium tabular-nums" data-slot="servings">{servings}</span>
        <Button variant="outline" size="icon-sm" aria-label="Increase servings" onClick={() => onServingsChange(servings + 1)}>
          <Plus />
        </Button>
        {servings !== baseServings && <Badge variant="secondary">{baseServings}x → {servings}x</Badge>}
      </div>
    )}
    <ul className="flex flex-col gap-1">
      {checklist.map((row) => {
        const done = ticked.has(row.id);
        return (
          <li key={row.id}>
            <button type="button" aria-pressed={done} className="flex w-full items-start gap-2 rounded-md px-1 py-1.5 text-left outline-none hover:bg-muted focus-visible:ring-[3px] focus-visible:ring-ring/50"
              onClick={() => onToggle(row.id)}>
              <span className={cn("mt-0.5 flex size-4 shrink-0 items-center justify-center rounded-sm border", done && "border-primary bg-primary text-primary-foreground")}>
                {done && <Check className="size-3" />}
              </span>
              <span className={cn(done && "text-muted-foreground line-through")}>{checklistText(row.item, baseServings, servings)}</span>
            </button>
          </li>
        );
      })}
    </ul>
  </div>
);
