import { useCallback, useMemo } from "react";
import { appDatabase, type ImageId, type RecipeId } from "../../data";
import { useQueryRows } from "../../store/react";
import { recipeImagesQuery } from "../../pictures";
import { createImage, deleteImage, updateImage, type ImageChanges } from "./imageOperations";

export interface RecipePicture {
  readonly id: ImageId;
  readonly image: string;
  readonly sortOrder: number | null;
}

export const useRecipeImages = (recipeId: RecipeId): ReadonlyArray<RecipePicture> => {
  const rows = useQueryRows(useMemo(() => recipeImagesQuery(appDatabase, recipeId), [recipeId]));
  return rows as unknown as ReadonlyArray<RecipePicture>;
};

export const useCreateImage = (relation: string) =>
  useCallback(
    (relationId: string, image: string, sortOrder = 0) => createImage(appDatabase, relation, relationId, image, sortOrder),
    [relation],
  );

export const useUpdateImage = () => useCallback((id: string, changes: ImageChanges) => updateImage(appDatabase, id, changes), []);

export const useDeleteImage = () => useCallback((id: string) => deleteImage(appDatabase, id), []);
