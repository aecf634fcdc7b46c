import type { CategoryId } from "../../data";
import { cn } from "../../ui";

const chipClassName = "shrink-0 rounded-full border px-3 py-1 text-sm whitespace-nowrap transition-colors";
const chipLook = (on: boolean) =>
  on ? "border-primary bg-primary text-primary-foreground" : "bg-card text-foreground hover:bg-secondary";

/** The phone's category filter: "All", then one chip per category; the chosen one again clears it. */
export function CategoryChips({
  categories,
  selected,
  onSelect,
}: {
  readonly categories: ReadonlyArray<{ readonly id: CategoryId; readonly name: string }>;
  readonly selected: CategoryId | null;
  readonly onSelect: (id: CategoryId | null) => void;
}) {
  return (
    <div className="scrollbar-hide -mx-4 flex gap-2 overflow-x-auto px-4" role="group" aria-label="Categories">
      <button type="button" aria-pressed={selected === null} className={cn(chipClassName, chipLook(selected === null))} onClick={() => onSelect(null)}>
        All
      </button>
      {categories.map((category) => (
        <button
          key={category.id}
          type="button"
          aria-pressed={selected === category.id}
          className={cn(chipClassName, chipLook(selected === category.id))}
          onClick={() => onSelect(selected === category.id ? null : category.id)}
        >
          {category.name}
        </button>
      ))}
    </div>
  );
}
