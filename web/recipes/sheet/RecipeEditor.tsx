import { ArrowLeft } from "lucide-react";
import { Suspense, useEffect, useId, useRef, useState, type ReactNode, type RefObject } from "react";
import { RequiredText } from "../../store";
import { textTooLong, updateTooLarge, useRecipe, useUpdateRecipe, useViewportClass, type RecipeDetail, type RecipeId } from "../../data";
import { AutosizeTextarea, Button, cn, Label, useFieldProblem } from "../../ui";
import { RatingStars } from "../components/RatingStars";
import { ImageUploadTile } from "../pictures/ImageUploadTile";
import { RecipeImageTile } from "../pictures/RecipeImageTile";
import { CollapsibleSection } from "./CollapsibleSection";
import { IngredientListEditor } from "./IngredientListEditor";
import { MethodEditor } from "./method/MethodEditor";
import { RecipeActions, RecipeActionScreens, useRecipeActionState } from "./RecipeActions";
import { RecipeCategories } from "./RecipeCategories";
import { RecipeTimesFields } from "./RecipeTimesFields";
import { SourceUrlField } from "./SourceUrlField";
import { TagEditor } from "./TagEditor";
import { descriptionShown } from "./descriptionShown";
import { unsavedProblem } from "./fieldProblems";
import { useDebouncedSave } from "./useDebouncedSave";

export interface RecipeEditorProps {
  readonly recipeId: RecipeId;
  readonly onClose: () => void;
  readonly onDelete: () => void;
}

// Text controls are filled once, from the recipe as first shown.
type FirstValues = Pick<RecipeDetail, "title" | "description" | "url" | "method">;

function PictureTile({ recipe }: { recipe: RecipeDetail }) {
  return recipe.images.length > 0 ? <RecipeImageTile recipeId={recipe.id} /> : <ImageUploadTile recipeId={recipe.id} />;
}

/**
 * An opened sheet holds the focus itself until the title is shown; the title then
 * takes it, unless the cook moved it meanwhile. On a touch screen it stays on the
 * sheet, so no on-screen keyboard comes up over the recipe.
 */
const useFocusFromSheet = (field: RefObject<HTMLTextAreaElement | null>) =>
  useEffect(() => {
    const element = field.current;
    const sheet = element?.closest('[role="dialog"]');
    if (element && sheet && document.activeElement === sheet && !matchMedia("(pointer: coarse)").matches)
      element.focus({ preventScroll: true });
  }, [field]);

function TitleField({ recipe, first }: { recipe: RecipeDetail; first: FirstValues }) {
  const updateRecipe = useUpdateRecipe(recipe.id);
  const field = useRef<HTMLTextAreaElement>(null);
  useFocusFromSheet(field);
  const save = useDebouncedSave((title: string) => updateRecipe({ title }));
  const [title, setTitle] = useState(first.title);
  const problem = textTooLong("A title", title);
  const { fieldProps, message } = useFieldProblem(unsavedProblem(problem));
  return (
    <div>
      <AutosizeTextarea
        ref={field}
        aria-label="Recipe Title"
        placeholder="Recipe Title"
        className="border-none px-0 font-serif font-semibold shadow-none focus-visible:ring-0"
        {...fieldProps}
        value={title}
        onChange={(event) => {
          const typed = event.target.value;
          setTitle(typed);
          // An emptied title is not saved either; the last one that was a title stays.
          if (RequiredText.is(typed)) save(typed);
        }}
      />
      {message}
    </div>
  );
}

interface DescriptionFieldProps {
  recipe: RecipeDetail;
  first: FirstValues;
  placeholder?: string;
  /** The phone's rule: shown only for a recipe that has a description, or once one was typed here. */
  onlyWithText?: boolean;
}

function DescriptionField({ recipe, first, placeholder, onlyWithText = false }: DescriptionFieldProps) {
  const updateRecipe = useUpdateRecipe(recipe.id);
  const save = useDebouncedSave((description: string | null) => updateRecipe({ description }));
  const [description, setDescription] = useState(first.description ?? "");
  const stored = (text: string) => (text === "" ? null : text);
  const problem = updateTooLarge("A description", recipe.id, "description", stored(description));
  const { fieldProps, message } = useFieldProblem(unsavedProblem(problem));
  if (!descriptionShown(onlyWithText, first.description, description)) return null;
  return (
    <div>
      <AutosizeTextarea
        aria-label="Description"
        placeholder={placeholder}
        minRows={2}
        className="border-none px-0 text-muted-foreground shadow-none focus-visible:ring-0"
        {...fieldProps}
        value={description}
        onChange={(event) => {
          const typed = event.target.value;
          setDescription(typed);
          if (!updateTooLarge("A description", recipe.id, "description", stored(typed))) save(stored(typed));
        }}
      />
      {message}
    </div>
  );
}

function SourceField({ recipe, first }: { recipe: RecipeDetail; first: FirstValues }) {
  const updateRecipe = useUpdateRecipe(recipe.id);
  const save = useDebouncedSave((url: string) => updateRecipe({ url }));
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const id = useId();
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>Source URL</Label>
      <SourceUrlField
        defaultValue={first.url ?? ""}
        placeholder="https://..."
        problem={unsavedProblem(problem)}
        onChange={(event) => {
          const typed = event.target.value;
          const tooLarge = updateTooLarge("A source address", recipe.id, "url", typed);
          setProblem(tooLarge);
          if (!tooLarge) save(typed);
        }}
      />
    </div>
  );
}

function Sections({ recipe, first, className }: { recipe: RecipeDetail; first: FirstValues; className?: string }) {
  return (
    <div className={className}>
      <CollapsibleSection title="Prep & Cook Times">
        <RecipeTimesFields recipeId={recipe.id} />
      </CollapsibleSection>
      <CollapsibleSection title="Source & Tags">
        <div className="space-y-4">
          <SourceField recipe={recipe} first={first} />
          <div className="space-y-1.5">
            <Label>Tags</Label>
            <TagEditor recipeId={recipe.id} />
          </div>
        </div>
      </CollapsibleSection>
      <CollapsibleSection title="Ingredients" defaultOpen>
        <IngredientListEditor recipeId={recipe.id} />
      </CollapsibleSection>
      <CollapsibleSection title="Method" defaultOpen className="border-b-0">
        <MethodEditor recipeId={recipe.id} initialHtml={first.method} />
      </CollapsibleSection>
    </div>
  );
}

function Rating({ recipe }: { recipe: RecipeDetail }) {
  const updateRecipe = useUpdateRecipe(recipe.id);
  return <RatingStars rating={recipe.rating} size="md" onChange={(rating) => updateRecipe({ rating })} />;
}

/** The visible way back where nothing beside the sheet can be clicked. */
function CloseRecipeButton({ onClose, className }: { onClose: () => void; className: string }) {
  return (
    <Button variant="secondary" size="icon" aria-label="Close recipe" className={cn("rounded-full shadow-sm", className)} onClick={onClose}>
      <ArrowLeft />
    </Button>
  );
}

function ScrollArea({ className, children }: { className?: string; children: ReactNode }) {
  return <div className={cn("overflow-y-auto overscroll-contain", className)}>{children}</div>;
}

/**
 * One tree for both layouts: a window crossing the phone width moves and restyles the
 * parts but never draws them afresh, so what is being typed, an open section and cook
 * mode stay as they are.
 */
export default function RecipeEditor({ recipeId, onClose, onDelete }: RecipeEditorProps) {
  const recipe = useRecipe(recipeId);
  const phone = useViewportClass() === "mobile";
  const actions = useRecipeActionState(recipeId);
  const [first] = useState<FirstValues | null>(() =>
    recipe ? { title: recipe.title, description: recipe.description, url: recipe.url, method: recipe.method } : null,
  );

  useEffect(() => {
    if (!recipe) onClose();
  }, [recipe, onClose]);

  if (!recipe || !first) return null;
  const remove = () => {
    onDelete();
    onClose();
  };
  const actionButtons = <RecipeActions recipe={recipe} actions={actions} onDelete={remove} />;

  return (
    <div className={phone ? "relative h-full" : "flex h-full flex-col"}>
      {/* Text scrolling under the top edge fades out instead of meeting the status area. */}
      {phone && (
        <div aria-hidden className="pointer-events-none absolute inset-x-0 top-0 z-10 h-[calc(var(--safe-top)+1rem)] bg-gradient-to-b from-background to-transparent" />
      )}
      <div className={phone
        ? "absolute top-[calc(var(--safe-top)+0.75rem)] left-3 z-20"
        : "flex h-20 shrink-0 items-center justify-end gap-2 border-b px-6 pt-[var(--safe-top)]"}>
        {/* Below the desktop width the sheet fills the window and no overlay is left beside it. */}
        <CloseRecipeButton onClose={onClose} className={phone ? "" : "mr-auto lg:hidden"} />
        {!phone && actionButtons}
      </div>
      <ScrollArea className={phone
        ? "h-full px-4 pt-[calc(3.75rem+var(--safe-top))] pb-[calc(2rem+env(safe-area-inset-bottom,0px))]"
        : "h-[calc(100vh-5rem)] px-6"}>
        <div className={phone ? "space-y-3" : "flex flex-col gap-5 py-6 sm:flex-row"}>
          <PictureTile recipe={recipe} />
          <div className={phone ? "space-y-3" : "min-w-0 flex-1 space-y-2"}>
            <TitleField recipe={recipe} first={first} />
            <Rating recipe={recipe} />
            <Suspense fallback={null}>
              <RecipeCategories recipeId={recipe.id} />
            </Suspense>
            <DescriptionField recipe={recipe} first={first} onlyWithText={phone} {...(!phone && { placeholder: "Add a description..." })} />
            {phone && actionButtons}
          </div>
        </div>
        <Sections recipe={recipe} first={first} {...(phone && { className: "mt-3" })} />
        {!phone && <div className="h-20" />}
      </ScrollArea>
      <RecipeActionScreens recipe={recipe} actions={actions} />
    </div>
  );
}
