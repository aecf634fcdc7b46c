import { useId, useState } from "react";
import { useRecipe, useUpdateRecipe, type RecipeDetail, type RecipeId } from "../../data";
import { Input, Label } from "../../ui";
import { useDebouncedSave } from "./useDebouncedSave";

type TimeColumn = "servings" | "prepTime" | "cookTime" | "totalTime";

const timeFields: ReadonlyArray<{ column: TimeColumn; label: string; placeholder: string }> = [
  { column: "servings", label: "Servings", placeholder: "e.g. 4" },
  { column: "prepTime", label: "Prep Time", placeholder: "e.g. 15 mins" },
  { column: "cookTime", label: "Cook Time", placeholder: "e.g. 30 mins" },
  { column: "totalTime", label: "Total Time", placeholder: "e.g. 45 mins" },
];

function TimeField({ recipe, column, label, placeholder }: { recipe: RecipeDetail; column: TimeColumn; label: string; placeholder: string }) {
  const id = useId();
  const updateRecipe = useUpdateRecipe(recipe.id);
  const save = useDebouncedSave((value: string) => updateRecipe({ [column]: value }));
  const [value, setValue] = useState(() => recipe[column] ?? "");
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        value={value}
        placeholder={placeholder}
        onChange={(event) => {
          setValue(event.target.value);
          save(event.target.value);
        }}
      />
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
