/** The two import settings; a storage that cannot be read gives the defaults. */
const ratingsKey = "morvel-import-ratings";
const trimKey = "morvel-trim-recipe-from-name";

const read = (key: string): string | null => {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
};

const write = (key: string, value: boolean) => {
  try {
    localStorage.setItem(key, value ? "true" : "false");
  } catch {
    // Not saved: the default holds next time.
  }
};

export interface ImportOptions {
  readonly importRatings: boolean;
  readonly trimRecipeName: boolean;
}

export const loadImportRatingsSetting = (): boolean => read(ratingsKey) !== "false";
export const saveImportRatingsSetting = (value: boolean): void => write(ratingsKey, value);
export const loadTrimRecipeFromNameSetting = (): boolean => read(trimKey) === "true";
export const saveTrimRecipeFromNameSetting = (value: boolean): void => write(trimKey, value);

export const loadImportOptions = (): ImportOptions => ({
  importRatings: loadImportRatingsSetting(),
  trimRecipeName: loadTrimRecipeFromNameSetting(),
});
