import { useId, useState } from "react";
import { updateTooLarge, useRecipe, useUpdateRecipe, type RecipeDetail, type RecipeId } from "../../data";
import { Input, Label, useFieldProblem } from "../../ui";
import { unsavedProblem } from "./fieldProblems";
import { useDebouncedSave } from "./useDebouncedSave";

type TimeColumn = "servings" | "prepTime" | "cookTime" | "totalTime";

interface TimeFieldSpec {
  readonly column: TimeColumn;
  readonly label: string;
  readonly placeholder: string;
  /** How the field is named in what is said about its length. */
  readonly subject: string;
}

const timeFields: ReadonlyArray<TimeFieldSpec> = [
  { column: "servings", label: "Servings", placeholder: "e.g. 4", subject: "Servings" },
  { column: "prepTime", label: "Prep Time", placeholder: "e.g. 15 mins", subject: "A prep time" },
  { column: "cookTime", label: "Cook Time", placeholder: "e.g. 30 mins", subject: "A cook time" },
  { column: "totalTime", label: "Total Time", placeholder: "e.g. 45 mins", subject: "A total time" },
];

function TimeField({ recipe, column, label, placeholder, subject }: TimeFieldSpec & { recipe: RecipeDetail }) {
  const id = useId();
  const updateRecipe = useUpdateRecipe(recipe.id);
  const save = useDebouncedSave((value: string) => updateRecipe({ [column]: value }));
  const [value, setValue] = useState(() => recipe[column] ?? "");
  const tooLarge = (text: string) => updateTooLarge(subject, recipe.id, column, text);
  const { fieldProps, message } = useFieldProblem(unsavedProblem(tooLarge(value)));
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        {...fieldProps}
        value={value}
        placeholder={placeholder}
        onChange={(event) => {
          const typed = event.target.value;
          setValue(typed);
          if (!tooLarge(typed)) save(typed);
        }}
      />
      {message}
    </div>
  );
}

export function RecipeTimesFields({ recipeId }: { recipeId: RecipeId }) {
  const recipe = useRecipe(recipeId);
  if (!recipe) return null;
  return (
    <div className="space-y-3">
      {timeFields.map((field) => (
        <TimeField key={field.column} recipe={recipe} {...field} />
      ))}
    </div>
  );
}
