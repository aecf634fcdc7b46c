/** The recipe data hooks the screens use; they all work on `appDatabase`. */
import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import { useQueryRows } from "../store/react";
import { appDatabase } from "./appDatabase";
import { toRecipeDetail, type RecipeDetail } from "./recipeDetail";
import { createRecipe, deleteRecipe, updateRecipe, type RecipeChanges } from "./recipeOperations";
import { picturesQuery, recipeDetailQuery, recipeIdsQuery } from "./recipeQueries";
import { asRecipeId, type ImageId, type RecipeId } from "./schema";
import type { SerializedQuery } from "../store";

/** The live recipe, or null when it does not exist, has no title or is deleted. */
export const useRecipe = (id: RecipeId): RecipeDetail | null => {
  const rows = useQueryRows(useMemo(() => recipeDetailQuery(appDatabase, id), [id]));
  const row = rows[0];
  return useMemo(() => toRecipeDetail(row), [row]);
};

export const useRecipeIds = (): ReadonlyArray<RecipeId> => {
  const rows = useQueryRows(useMemo(() => recipeIdsQuery(appDatabase), []));
  return useMemo(() => rows.map((row) => asRecipeId(row["id"] as string)), [rows]);
};

export const useUpdateRecipe = (id: RecipeId) =>
  useCallback((changes: RecipeChanges) => updateRecipe(appDatabase, id, changes), [id]);

export const useCreateRecipe = () => useCallback(() => createRecipe(appDatabase), []);

export const useDeleteRecipe = (id: RecipeId) => useCallback(() => deleteRecipe(appDatabase, id), [id]);

const noQuery = () => () => {};
const noRows: ReadonlyArray<never> = [];

/**
 * Pictures no card shows any more, the latest last. The store would keep a
 * picture's data, in the page and in its worker, for the life of the page:
 * scrolling through a library of photos kept every one of them twice. The
 * latest stay, so cards scrolled back into view show theirs at once.
 */
export const keptPictureQueries = 120;
const hiddenPictures = new Set<SerializedQuery>();
const pictureHidden = (store: typeof appDatabase, query: SerializedQuery) => {
  hiddenPictures.delete(query);
  hiddenPictures.add(query);
  if (hiddenPictures.size <= keptPictureQueries) return;
  const over = [...hiddenPictures].slice(0, hiddenPictures.size - keptPictureQueries);
  for (const query of over) hiddenPictures.delete(query);
  // The store keeps one shown again meanwhile, or still loading; the latter
  // stays first in line, or its picture would stay for the life of the page.
  const kept = store.releaseQueries(over);
  if (kept.length === 0) return;
  const rest = [...hiddenPictures];
  hiddenPictures.clear();
  for (const query of [...kept, ...rest]) hiddenPictures.add(query);
};

/**
 * The data of the given pictures in their order, those still live; empty
 * until the store answers. It never suspends: a card draws its placeholder
 * meanwhile instead of holding up the grid. Asked in the background, a few at
 * a time: a screenful of cards' pictures is seconds of reading in the desktop
 * window, which a sheet opened meanwhile must not wait for.
 */
export const usePictures = (ids: ReadonlyArray<ImageId>): ReadonlyArray<string> => {
  const store = appDatabase;
  const key = ids.join(" ");
  const query = useMemo(() => (key === "" ? null : picturesQuery(appDatabase, key.split(" ") as ImageId[])), [key]);
  useEffect(() => {
    if (!query) return;
    hiddenPictures.delete(query);
    void store.loadQuery(query, { background: true });
    return () => pictureHidden(store, query);
  }, [store, query]);
  const subscribe = useMemo(() => (query ? store.subscribeQuery(query) : noQuery), [store, query]);
  const rows = useSyncExternalStore(subscribe, () => (query ? store.getQueryRows(query) : noRows));
  return useMemo(() => {
    const images = new Map(rows.map((row) => [row["id"], row["image"]]));
    return key === ""
      ? []
      : key.split(" ").flatMap((id) => {
          const image = images.get(id);
          return typeof image === "string" && image !== "" ? [image] : [];
        });
  }, [rows, key]);
};

/** The data of one picture, or nothing while it loads or when there is none. */
export const usePicture = (id: ImageId | undefined): string | undefined =>
  usePictures(id === undefined ? noRows : [id])[0];
