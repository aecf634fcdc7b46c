import { ImageIcon, Trash2 } from "lucide-react";
import type { MenuItemId, RecipeId } from "../../data";
import { SwipeActionsRow } from "../../ui";
import type { MenuRecipeEntry } from "../menuEntries";

interface MenuCourseSectionProps {
  readonly course: string;
  readonly entries: ReadonlyArray<MenuRecipeEntry>;
  readonly onDelete: (itemId: MenuItemId) => void;
  readonly onOpen: (recipeId: RecipeId) => void;
}

// The recipe and its remove button sit side by side: a button inside a button is lost to screen readers.
// A press anywhere else on the row opens the recipe too.
const EntryRow = ({ entry, onDelete, onOpen }: { entry: MenuRecipeEntry } & Omit<MenuCourseSectionProps, "course" | "entries">) => (
  <div
    onClick={() => onOpen(entry.recipeId)}
    className="group flex cursor-pointer items-center gap-3 rounded-lg bg-card p-2 hover:bg-secondary"
    data-slot="menu-entry"
  >
    <button
      type="button"
      onClick={(event) => {
        event.stopPropagation();
        onOpen(entry.recipeId);
      }}
      className="flex min-w-0 flex-1 items-center gap-3 rounded-md text-left outline-none focus-visible:ring-2 focus-visible:ring-ring"
    >
      <span className="flex size-12 shrink-0 items-center justify-center overflow-hidden rounded-md bg-muted">
        {entry.recipeImage ? (
          <img src={entry.recipeImage} alt="" loading="lazy" className="size-full object-cover" />
        ) : (
          <ImageIcon className="size-5 text-muted-foreground/60" aria-hidden />
        )}
      </span>
      <span className="min-w-0 flex-1 truncate text-sm font-medium">{entry.recipeTitle}</span>
    </button>
    <button
      type="button"
      aria-label="Remove recipe"
      onClick={(event) => {
        event.stopPropagation();
        onDelete(entry.id);
      }}
      className="shrink-0 rounded-md p-2 text-muted-foreground outline-none hover:text-destructive focus-visible:ring-2 focus-visible:ring-ring lg:opacity-0 lg:group-hover:opacity-100 lg:focus-visible:opacity-100 touch:opacity-100"
    >
      <Trash2 className="size-4" />
    </button>
  </div>
);

export const MenuCourseSection = ({ course, entries, onDelete, onOpen }: MenuCourseSectionProps) => {
  if (entries.length === 0) return null;
  return (
    <section data-course={course}>
      <h3 className="mb-1 text-xs font-medium uppercase tracking-wide text-muted-foreground">{course}</h3>
      <div className="flex flex-col gap-1">
        {entries.map((entry) => (
          <SwipeActionsRow
            key={entry.id}
            actions={[
              {
                key: "delete", label: "Delete", color: "var(--destructive)", icon: <Trash2 className="size-5" />,
                onClick: () => onDelete(entry.id),
              },
            ]}
          >
            <EntryRow entry={entry} onDelete={onDelete} onOpen={onOpen} />
          </SwipeActionsRow>
        ))}
      </div>
    </section>
  );
};
