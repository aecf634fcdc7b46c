import { SlidersHorizontal } from "lucide-react";
import { useState } from "react";
import {
  loadImportRatingsSetting,
  loadInlineUnitsSetting,
  loadTrimRecipeFromNameSetting,
  saveImportRatingsSetting,
  saveInlineUnitsSetting,
  saveTrimRecipeFromNameSetting,
} from "../../preferences";
import { Checkbox, Label } from "../../ui";
import { SettingsCard } from "./SettingsCard";

interface Preference {
  readonly id: string;
  readonly label: string;
  readonly explanation: string;
  readonly load: () => boolean;
  readonly save: (on: boolean) => void;
}

const preferences: ReadonlyArray<Preference> = [
  {
    id: "inline-units", label: "Inline Ingredient Quantities",
    explanation: "Show quantities from the ingredient list on highlighted ingredients in cooking mode steps",
    load: loadInlineUnitsSetting, save: saveInlineUnitsSetting,
  },
  {
    id: "import-ratings", label: "Import Ratings",
    explanation: "Include ratings when importing recipes from the web or Paprika",
    load: loadImportRatingsSetting, save: saveImportRatingsSetting,
  },
  {
    id: "trim-recipe-name", label: 'Trim "Recipe" from Names',
    explanation: 'Automatically remove "Recipe" from the beginning or end of imported recipe names',
    load: loadTrimRecipeFromNameSetting, save: saveTrimRecipeFromNameSetting,
  },
];

const PreferenceRow = ({ preference }: { readonly preference: Preference }) => {
  const [on, setOn] = useState(preference.load);
  return (
    <div className="flex items-start justify-between gap-4">
      <div className="space-y-0.5">
        <Label htmlFor={preference.id}>{preference.label}</Label>
        <p className="text-xs text-muted-foreground">{preference.explanation}</p>
      </div>
      <Checkbox id={preference.id} checked={on} onCheckedChange={(state) => {
        const next = state === true;
        setOn(next);
        preference.save(next);
      }} />
    </div>
  );
};

export const PreferencesCard = () => (
  <SettingsCard title="Preferences" icon={<SlidersHorizontal className="size-5" />} description="Customize how recipes are displayed">
    <div className="space-y-4">
      {preferences.map((preference) => <PreferenceRow key={preference.id} preference={preference} />)}
    </div>
  </SettingsCard>
);
