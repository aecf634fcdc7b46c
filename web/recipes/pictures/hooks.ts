import { useCallback } from "react";
import { appDatabase, type ImageId } from "../../data";
import { createImage, deleteImage, updateImage, type ImageChanges } from "./imageOperations";

export interface RecipePicture {
  readonly id: ImageId;
  readonly image: string;
  readonly sortOrder: number | null;
}

export const useCreateImage = (relation: string) =>
  useCallback(
    (relationId: string, image: string, sortOrder = 0) => createImage(appDatabase, relation, relationId, image, sortOrder),
    [relation],
  );

export const useUpdateImage = () => useCallback((id: string, changes: ImageChanges) => updateImage(appDatabase, id, changes), []);

export const useDeleteImage = () => useCallback((id: string) => deleteImage(appDatabase, id), []);
