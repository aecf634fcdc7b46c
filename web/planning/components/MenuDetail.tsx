import { useRef, useState } from "react";
import { useNavigate } from "react-router";
import { List, Plus, Trash2 } from "lucide-react";
import { menuCourses, useRecipeIds, type MenuId, type RecipeId } from "../../data";
import { Button, Skeleton } from "../../ui";
import { useAddMenuItem, useDeleteMenu, useDeleteMenuItem, useMenuItems } from "../hooks/menuHooks";
import { menuEntryCount } from "../menuEntries";
import { RecipePickerDialog } from "../picker/RecipePickerDialog";
import { recipeCountText } from "../recipeCount";
import { recipeLink } from "../recipeLink";
import { MenuCourseSection } from "./MenuCourseSection";
import { MenuToGroceryDialog } from "./MenuToGroceryDialog";

interface MenuDetailProps {
  readonly menuId: MenuId;
  readonly onClose?: () => void;
}

export const MenuDetail = ({ menuId, onClose }: MenuDetailProps) => {
  const navigate = useNavigate();
  const byCourse = useMenuItems(menuId);
  const recipeIds = useRecipeIds();
  const addItem = useAddMenuItem();
  const deleteItem = useDeleteMenuItem();
  const deleteMenu = useDeleteMenu(menuId);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [groceryOpen, setGroceryOpen] = useState(false);
  // After a choice the focus goes to the header's "Add Recipe": the empty menu's own
  // button, which may have opened the picker, is gone once the menu holds a recipe.
  const headerAdd = useRef<HTMLButtonElement>(null);
  const chosen = useRef(false);
  const count = menuEntryCount(byCourse);
  const openRecipe = (recipeId: RecipeId) => navigate(recipeLink(recipeId));

  return (
    <div className="flex h-full min-h-0 flex-col" data-slot="menu-detail">
      <header className="flex items-center justify-between gap-2 border-b p-4">
        <div>
          <h2 className="font-heading text-xl">Menu Details</h2>
          <p className="text-sm text-muted-foreground">{recipeCountText(count)}</p>
        </div>
        <div className="flex items-center gap-1.5">
          <Button ref={headerAdd} size="sm" onClick={() => setPickerOpen(true)} aria-label="Add Recipe">
            <Plus />
            <span className="hidden sm:inline">Add Recipe</span>
          </Button>
          <Button size="sm" variant="outline" disabled={count === 0} onClick={() => setGroceryOpen(true)} aria-label="To Grocery">
            <List />
            <span className="hidden sm:inline">To Grocery</span>
          </Button>
          <Button
            size="icon-sm"
            variant="ghost"
            aria-label="Delete menu"
            className="text-destructive hover:text-destructive"
            onClick={() => {
              deleteMenu();
              onClose?.();
            }}
          >
            <Trash2 />
          </Button>
        </div>
      </header>
      <div className="min-h-0 flex-1 space-y-4 overflow-y-auto p-4">
        {count === 0 ? (
          <div className="flex flex-col items-center gap-2 py-12 text-center">
            <p className="font-medium">No recipes in this menu yet</p>
            <p className="text-sm text-muted-foreground">Add some recipes to get started</p>
            <Button size="sm" className="mt-2" onClick={() => setPickerOpen(true)}>
              <Plus />
              Add Recipe
            </Button>
          </div>
        ) : (
          menuCourses.map((course) => (
            <MenuCourseSection
              key={course}
              course={course}
              entries={byCourse.get(course) ?? []}
              onDelete={deleteItem}
              onOpen={openRecipe}
            />
          ))
        )}
      </div>
      <RecipePickerDialog
        open={pickerOpen}
        onOpenChange={setPickerOpen}
        onSelect={(recipeId, course) => {
          addItem(menuId, recipeId, course);
          chosen.current = true;
        }}
        onCloseAutoFocus={(event) => {
          if (!chosen.current) return;
          chosen.current = false;
          event.preventDefault();
          headerAdd.current?.focus();
        }}
        allRecipeIds={recipeIds}
        mealTypes={menuCourses}
        title="Add Recipe to Menu"
      />
      <MenuToGroceryDialog menuId={menuId} open={groceryOpen} onOpenChange={setGroceryOpen} />
    </div>
  );
};

export const MenuDetailSkeleton = () => (
  <div className="flex flex-col gap-4 p-4" data-slot="menu-detail-skeleton">
    <div className="flex items-center justify-between">
      <Skeleton className="h-7 w-40" />
      <Skeleton className="h-8 w-28" />
    </div>
    {[0, 1, 2].map((block) => (
      <div key={block} className="space-y-2">
        <Skeleton className="h-3 w-20" />
        <Skeleton className="h-16 w-full" />
      </div>
    ))}
  </div>
);
